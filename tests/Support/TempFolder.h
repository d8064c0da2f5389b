#pragma once
// Test support: a fresh folder under the system's temporary folder, removed with everything in it when the object
// dies. Tests that touch files build them here.

#include <string>
#include <vector>

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_xPath; }
    // The folder's path joined with a relative name.
    std::string operator/(const std::string& xName) const { return m_xPath + "/" + xName; }

    // Makes a sub-folder (and its parents) inside the folder.
    void MakeFolder(const std::string& xRelative) const;
    // Writes a file inside the folder (parents made as needed).
    void WriteFile(const std::string& xRelative, const std::vector<unsigned char>& xBytes) const;
    void WriteFile(const std::string& xRelative, const std::string& xText) const;
    // Reads a whole file (empty when missing).
    static std::vector<unsigned char> ReadFile(const std::string& xPath);

private:
    std::string m_xPath;
};
