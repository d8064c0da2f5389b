// glynt_content_writer: builds a chunk file from a short text description (see Tevra_ContentDescription.h).
//   glynt_content_writer <description> <output file>
//   glynt_content_writer --interface <data folder> <stamp file>
//       writes the interface's content (GLYNT_HUDContent.h) under the data folder, then the stamp file
//   glynt_content_writer --streams <data folder> <stamp file>
//       writes the demo's stream files (Tevra_StreamContent.h) under the data folder, then the stamp file

#include "tools/ContentWriter/GLYNT_HUDContent.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"
#include "tools/ContentWriter/Tevra_StreamContent.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int iArgc, char** ppcArgv)
{
    if (iArgc == 4 && std::string(ppcArgv[1]) == "--interface")
    {
        if (!GLYNT_HUDContent::WriteFiles(ppcArgv[2]))
        {
            std::fprintf(stderr, "%s: cannot write the interface content under %s\n", ppcArgv[0], ppcArgv[2]);
            return 1;
        }
        std::ofstream(ppcArgv[3]) << "interface content\n";
        return 0;
    }
    if (iArgc == 4 && std::string(ppcArgv[1]) == "--streams")
    {
        if (!Tevra_StreamContent::WriteFiles(ppcArgv[2]))
        {
            std::fprintf(stderr, "%s: cannot write the stream files under %s\n", ppcArgv[0], ppcArgv[2]);
            return 1;
        }
        std::ofstream(ppcArgv[3]) << "stream files\n";
        return 0;
    }
    if (iArgc != 3)
    {
        std::fprintf(stderr, "usage: %s <description> <output file>\n", ppcArgv[0]);
        return 2;
    }
    std::ifstream xInput(ppcArgv[1], std::ios::binary);
    if (!xInput)
    {
        std::fprintf(stderr, "%s: cannot read %s\n", ppcArgv[0], ppcArgv[1]);
        return 1;
    }
    const std::string xText((std::istreambuf_iterator<char>(xInput)), std::istreambuf_iterator<char>());
    std::string xFolder(ppcArgv[1]);
    const std::size_t uSlash = xFolder.rfind('/');
    xFolder = uSlash == std::string::npos ? std::string() : xFolder.substr(0, uSlash);

    Tevra_ContentDescription xDescription;
    if (!xDescription.Build(xText, xFolder))
    {
        std::fprintf(stderr, "%s: %s: %s\n", ppcArgv[0], ppcArgv[1], xDescription.xError.c_str());
        return 1;
    }
    if (!xDescription.xWriter.SaveToFile(ppcArgv[2], xDescription.bCompressed))
    {
        std::fprintf(stderr, "%s: cannot write %s\n", ppcArgv[0], ppcArgv[2]);
        return 1;
    }
    return 0;
}
