#include "import/SchoolFile.h"

#include "base/Error.h"
#include "files/FileSystem.h"
#include "timetable/SchoolNames.h"

#include <algorithm>

namespace vinculor::importing {

namespace {

constexpr const char* kResultTimetable = "/Centro/horario";

// The school's data that a result of an import never holds.
constexpr const char* kSchoolData[] = {"/Centro/Materias/Materia", "/Centro/TiposActividad/TipoActividad",
                                       "/Centro/Profesores/Profesor", "/Centro/Aulas/Aula",
                                       "/Centro/Grupos/Grupo"};

} // namespace

XmlFamilies readSchoolFile(const std::filesystem::path& file,
                           const std::vector<std::string>& rootAttributes) {
    std::vector<XmlFamilySpec> families = {{"/Centro", rootAttributes}, {kResultTimetable, {}}};
    for (const XmlFamilySpec& f : timetable::SchoolNames::families()) {
        families.push_back(f);
    }
    XmlFamilies doc = XmlFamilies::read(file, families);
    const std::string name = files::toUtf8(file);
    if (doc.rootName() != "Centro") {
        throw Error("El archivo «" + name +
                    "» no es un archivo de datos de Pincel-eKade: su elemento raíz es «" + doc.rootName() +
                    "» y no «Centro».");
    }
    const auto noSchoolData = [&] {
        return std::all_of(std::begin(kSchoolData), std::end(kSchoolData),
                           [&](const char* path) { return !doc.selectSingleNode(path); });
    };
    if (doc.selectSingleNode(kResultTimetable) && noSchoolData()) {
        throw Error(
            "El archivo «" + name +
            "» parece el resultado de una importación (ResultadoHoravia…): tiene un elemento «horario» "
            "y ningún dato del centro (ni materias, ni profesores, ni aulas, ni grupos). Elija el "
            "archivo XML que exportó Pincel-eKade, desde el cual realizó la exportación a Horavia.");
    }
    return doc;
}

} // namespace vinculor::importing
