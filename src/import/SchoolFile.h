#pragma once

#include "xml/XmlFamilies.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vinculor::importing {

// Reads what an import, or the timetable document alone, takes from the
// school's file: "/Centro" with these attributes, and the families of the
// school's names and plan. Refuses an import's own result, whose timetable
// would come back with codes and no names (readSchoolData).
XmlFamilies readSchoolFile(const std::filesystem::path& file, const std::vector<std::string>& rootAttributes);

} // namespace vinculor::importing
