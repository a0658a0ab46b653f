/*
 * Reads the school's file with the families the caller wants, plus those that show whether it
 * holds school data or an import's result, and then decides whether to accept it. A root other
 * than Centro is always refused, and a file with any school-data family is always accepted. A file
 * with none of them is refused when data is required or when it holds an import result's horario
 * element.
 */
#include "run/SchoolData.h"

#include "base/Error.h"
#include "files/FileSystem.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vinculor {

namespace {

// The families that are a school's data, in the order the message names them.
constexpr std::array<std::string_view, 8> kSchoolData = {
    "/Centro/Materias/Materia",     "/Centro/TiposActividad/TipoActividad",
    "/Centro/Profesores/Profesor",  "/Centro/Departamentos/Departamento",
    "/Centro/Aulas/Aula",           "/Centro/Grupos/Grupo",
    "/Centro/Ensenanzas/Ensenanza", "/Centro/Sesiones/Sesion"};

// Not school data: the import's own result has it.
constexpr std::string_view kResultTimetable = "/Centro/horario";

// Asks for a family, without attributes, where the caller did not.
void keep(std::vector<XmlFamilySpec>& families, std::string_view path) {
    // A path is added only when the caller's list lacks it, so the attributes the caller asked for
    // that family stay as they are and no family is read twice.
    if (std::none_of(families.begin(), families.end(),
                     [&](const XmlFamilySpec& f) { return f.path == path; })) {
        families.push_back({std::string(path), {}});
    }
}

} // namespace

XmlFamilies readSchoolData(const std::filesystem::path& file, std::vector<XmlFamilySpec> families,
                           bool dataRequired) {
    for (const std::string_view path : kSchoolData) {
        keep(families, path);
    }
    keep(families, kResultTimetable);
    XmlFamilies doc = XmlFamilies::read(file, families);
    const std::string name = files::toUtf8(file);
    if (doc.rootName() != "Centro") {
        throw Error("El archivo «" + name +
                    "» no es un archivo de datos de Pincel-eKade: su elemento raíz es «" + doc.rootName() +
                    "» y no «Centro».");
    }
    // Example: a file with horario and no subjects, read for an import (dataRequired false), fails
    // both tests and reaches the error with its extra line.
    const bool importResult = static_cast<bool>(doc.selectSingleNode(kResultTimetable));
    if ((!dataRequired && !importResult) ||
        std::any_of(kSchoolData.begin(), kSchoolData.end(),
                    [&](std::string_view path) { return static_cast<bool>(doc.selectSingleNode(path)); })) {
        return doc;
    }
    std::string message =
        "El archivo «" + name +
        "» no tiene datos del centro: ni materias, ni tipos de actividad, ni profesores, ni "
        "departamentos, ni aulas, ni grupos, ni enseñanzas, ni sesiones.";
    if (importResult) {
        message +=
            "\nTiene un elemento «horario»: parece el resultado de una importación (ResultadoHoravia…). "
            "Elija el archivo XML que exportó Pincel-eKade.";
    }
    throw Error(message);
}

} // namespace vinculor
