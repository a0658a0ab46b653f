/*
 * Lists the parts of the school's XML that an export reads, each with its attribute names, and
 * gives the steps two helpers: an attribute read by place with its surrounding blanks trimmed, and
 * a code cut to at most ten characters.
 */
#include "export/ExportContext.h"

#include "text/Text.h"

namespace vinculor::exporting {

const std::vector<XmlFamilySpec>& schoolFamilies() {
    static const std::vector<XmlFamilySpec> families = {
        {"/Centro/Materias/Materia", {"Codigo", "Denominacion"}},
        {"/Centro/TiposActividad/TipoActividad", {"Codigo", "Denominacion"}},
        {"/Centro/Profesores/Profesor", {"Codigo", "Nombre", "Apellido1", "Apellido2", "CodigoDep"}},
        {"/Centro/Departamentos/Departamento", {"Codigo", "Denominacion"}},
        {"/Centro/Aulas/Aula", {"Codigo", "Denominacion"}},
        {"/Centro/Grupos/Grupo",
         {"Codigo", "Denominacion", "CodigoEnsenanza", "Turno", "Curso", "Letra", "CodigoTutor"}},
        {"/Centro/Ensenanzas/Ensenanza", {"Codigo", "Denominacion"}},
        {"/Centro/Grupos/Grupo/MateriasGrupo/MateriaGrupo", {"Codigo", "Horas"}},
        {"/Centro/Sesiones/Sesion", {"Dia", "HoraInicio", "HoraFin"}},
    };
    return families;
}

std::string_view attr(const XmlNode& node, std::size_t place) {
    return text::trimmed(node.attributeAt(place));
}

std::string shortenCode(std::string_view code) {
    if (text::length(code) <= 10) {
        return std::string(code);
    }
    // Longer codes keep their first eight and last two characters: the 12-character "ABCDEFGHIJKL"
    // becomes "ABCDEFGHKL".
    return text::left(code, 8) + text::right(code, 2);
}

} // namespace vinculor::exporting
