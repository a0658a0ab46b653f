#pragma once

#include "xml/XmlFamilies.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vinculor::importing {

// Reads what an import, or the timetable document alone, takes from the
// school's file: "/Centro" with these attributes, and the families of the
// school's names and plan. Refuses a file whose root is not "Centro", and an
// import's own result (a "horario" and none of the school's data), whose
// timetable would come back with codes and no names.
XmlFamilies readSchoolFile(const std::filesystem::path& file, const std::vector<std::string>& rootAttributes);

} // namespace vinculor::importing
