// A compiled UI layout loaded beside pugixml parsing the same layout's XML: the largest of the demo's layouts,
// read once from content/. The layout side copies the blob, checks it and builds the element tree with every
// property read; the pugixml side parses the text into its document tree. The counter "ratio" is the layout's
// time over pugixml's (below 1: loading the compiled form is faster).

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/UI/Tevra_UI_Layout.h"
#include "Independent/UI/Tevra_UI_System.h"
#include "tools/ContentWriter/Tevra_UI_TXMLWriter.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::string LargestLayoutXML()
{
    std::string xLargest;
    const std::filesystem::path xFolder = std::filesystem::path(GLYNT_SOURCE_DIR) / "content/Graphics/FrontEnd/UI";
    for (const auto& rxEntry : std::filesystem::directory_iterator(xFolder))
    {
        if (rxEntry.path().extension() != ".xml")
            continue;
        std::ifstream xFile(rxEntry.path(), std::ios::binary);
        std::string xText((std::istreambuf_iterator<char>(xFile)), std::istreambuf_iterator<char>());
        if (xText.size() > xLargest.size())
            xLargest = std::move(xText);
    }
    return xLargest;
}

using LayoutClock = std::chrono::steady_clock;

void BM_LayoutLoadBesidePugixml(benchmark::State& xState)
{
    const std::string xXML = LargestLayoutXML();
    const std::vector<u8> xBlob = Tevra_UI_TXMLWriter::CompileXML(xXML);
    if (xXML.empty() || xBlob.empty())
    {
        xState.SkipWithError("no layout to load");
        return;
    }
    double fLayout = 0.0;
    double fPugixml = 0.0;
    for (auto _ : xState)
    {
        const LayoutClock::time_point xStart = LayoutClock::now();
        Tevra_UI_Layout* pxLayout = Tevra_UI_Layout::Build(xBlob.data(), static_cast<u32>(xBlob.size()));
        benchmark::DoNotOptimize(pxLayout->GetElementCount());
        TEVRA_DELETE(pxLayout);
        const LayoutClock::time_point xMiddle = LayoutClock::now();
        pugi::xml_document xDocument;
        benchmark::DoNotOptimize(xDocument.load_buffer(xXML.data(), xXML.size()).status);
        benchmark::DoNotOptimize(xDocument.first_child().name());
        const LayoutClock::time_point xEnd = LayoutClock::now();
        fLayout += std::chrono::duration<double>(xMiddle - xStart).count();
        fPugixml += std::chrono::duration<double>(xEnd - xMiddle).count();
    }
    const double fIterations = static_cast<double>(xState.iterations());
    xState.counters["layout_us"] = fLayout * 1e6 / fIterations;
    xState.counters["pugixml_us"] = fPugixml * 1e6 / fIterations;
    xState.counters["ratio"] = fPugixml > 0.0 ? fLayout / fPugixml : 0.0;
}
BENCHMARK(BM_LayoutLoadBesidePugixml);
} // namespace
