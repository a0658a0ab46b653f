/*
 * Builds the family list for the school's file, "/Centro" with the attributes asked for first and
 * then the school-names families, and reads it without requiring school data.
 */
#include "import/SchoolFile.h"

#include "run/SchoolData.h"
#include "timetable/SchoolNames.h"

namespace vinculor::importing {

XmlFamilies readSchoolFile(const std::filesystem::path& file,
                           const std::vector<std::string>& rootAttributes) {
    std::vector<XmlFamilySpec> families = {{"/Centro", rootAttributes}};
    for (const XmlFamilySpec& f : timetable::SchoolNames::families()) {
        families.push_back(f);
    }
    return readSchoolData(file, std::move(families), false);
}

} // namespace vinculor::importing
