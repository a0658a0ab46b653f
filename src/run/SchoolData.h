#pragma once

#include "xml/XmlFamilies.h"

#include <filesystem>
#include <vector>

namespace vinculor {

// Reads the school's file in one pass, keeping the element families asked
// for, and refuses, before anything is touched, a file whose root is not
// "Centro" and one that holds none of a school's subjects, activity types,
// teachers, departments, rooms, groups, teachings and sessions: always when
// it has a "horario", as the import's own result, which lies beside the
// school's file, has; otherwise only when `dataRequired` (the export's steps
// read that data; the import needs no more than the root's attributes).
XmlFamilies readSchoolData(const std::filesystem::path& file, std::vector<XmlFamilySpec> families,
                           bool dataRequired);

} // namespace vinculor
