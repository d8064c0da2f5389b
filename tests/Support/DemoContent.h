#pragma once
// The demo content's descriptions (content/ under GLYNT_SOURCE_DIR) for tests that check one part of a level
// with only the systems of that part started.

#include <string>
#include <vector>

// The description's text; empty when it cannot be read.
std::string ReadDemoDescription(const std::string& xRelativePath);
// The statements of the description whose first word is listed, each with its whole block. Without bKeepMaterials
// the polygons' material numbers are left out, for tests that load the geometry without the level's materials.
std::string DemoDescriptionStatements(const std::string& xRelativePath, const std::vector<std::string>& xWords,
                                      bool bKeepMaterials = false);
// The whole description but the statements whose first word is listed.
std::string DemoDescriptionWithout(const std::string& xRelativePath, const std::vector<std::string>& xWords);
