/*
 * Renders a RunSummary for the user, as Spanish text and as JSON. Both renderings branch on
 * direction: "importar" and "horario" give the import's counts, skipped records and timetable
 * check, and any other value gives the export's tables, changed codes and lists. The text helpers
 * print a list only when it has entries, and a CappedList prints its kept lines followed by a
 * count of the rest. setTableCount keeps one entry per table name.
 */
#include "run/RunSummary.h"

#include "text/Json.h"

#include <sstream>

namespace vinculor {

namespace {

// Prints nothing for an empty list, so a section appears in the report only when something was
// found.
void listSection(std::ostringstream& out, const std::string& title, const std::vector<std::string>& items) {
    if (items.empty()) {
        return;
    }
    out << title << " (" << items.size() << "):\n";
    for (const std::string& item : items) {
        out << "  " << item << "\n";
    }
}

// Goes by total, not by shown: a list whose add calls all came with a most of zero still prints
// its heading and a count of the lines left out.
void listSection(std::ostringstream& out, const std::string& title, const RunSummary::CappedList& list) {
    if (list.total == 0) {
        return;
    }
    out << title << " (" << list.total << "):\n";
    for (const std::string& item : list.shown) {
        out << "  " << item << "\n";
    }
    // Example: total 25 with 10 lines kept prints those ten and then "y 15 más".
    if (list.total > list.shown.size()) {
        out << "  y " << list.total - list.shown.size() << " más\n";
    }
}

// Builds a JSON array with json::quote escaping each item; an empty vector gives "[]".
std::string jsonList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) {
            out += ", ";
        }
        out += json::quote(items[i]);
    }
    return out + "]";
}

// A capped list becomes an object, so the JSON keeps the full count beside the first lines, e.g.
// {"total": 25, "primeros": [ ...ten strings... ]}.
std::string jsonList(const RunSummary::CappedList& list) {
    return "{\"total\": " + std::to_string(list.total) + ", \"primeros\": " + jsonList(list.shown) + "}";
}

// The check's figures are printed only when a timetable document was written, and the error line
// only when one is set; each goes by its own field.
void timetableText(std::ostringstream& out, const RunSummary& s) {
    if (!s.timetableFile.empty()) {
        out << "Horario: " << s.timetableFile << "\n";
        // One fact a line: the report's box does not wrap them.
        out << "Comprobación del horario:\n  en dos sitios a la vez: " << s.groupClashes << " grupos, "
            << s.teacherClashes << " profesores y " << s.roomClashes << " aulas\n"
            << "  materias de grupo con sesiones distintas de las previstas: " << s.hoursDiffering << "\n";
    }
    if (!s.timetableError.empty()) {
        out << "No se ha escrito el horario: " << s.timetableError << "\n";
    }
}

} // namespace

// Updates the count of a table already listed, keeping its first place, or appends it; a linear
// search by name, so repeated calls for one table never add a second line.
void RunSummary::setTableCount(const std::string& table, std::size_t records) {
    for (TableCount& entry : tables) {
        if (entry.table == table) {
            entry.records = records;
            return;
        }
    }
    tables.push_back({table, records});
}

// Paths and recovery come first for every direction, then one of two bodies; the import body
// returns early, so the export's sections never follow it.
std::string RunSummary::toText() const {
    std::ostringstream out;
    if (!inputFile.empty()) {
        out << "Archivo XML: " << inputFile << "\n";
    }
    if (!horaviaDir.empty()) {
        out << "Directorio de Horavia: " << horaviaDir << "\n";
    }
    listSection(out, "Recuperación de ejecuciones interrumpidas", recovered);
    if (direction == "importar" || direction == "horario") {
        out << "Registros de SOLUC: " << solucRecords << "\n";
        // The unread records get a line, with what to do about them, only when there are some.
        if (solucUnread > 0) {
            out << "Registros de SOLUC sin leer: " << solucUnread
                << " (están en el archivo tras los que cuenta su cabecera, como los deja, por ejemplo, un "
                   "programa que no terminó de guardarlo; el resultado no los tiene: si Horavia estaba "
                   "guardando la solución, guárdela de nuevo y vuelva a importar)\n";
        }
        // Example: 120 lessons and 8 tasks print "128 (120 clases, 8 tareas)".
        out << "Actividades escritas: " << lessons + tasks << " (" << lessons << " clases, " << tasks
            << " tareas)\n";
        // The four skip counts are added for the heading; each reason is then listed only when its
        // own count is above zero.
        const std::size_t skipped =
            skippedDayOrSlotZero + skippedGroupNotFound + skippedSubjectNotFound + skippedSlotNotFound;
        if (skipped > 0) {
            out << "Registros omitidos: " << skipped << "\n";
            const std::pair<const char*, std::size_t> reasons[] = {
                {"día u hora 0", skippedDayOrSlotZero},
                {"grupo no encontrado en GRUPOST", skippedGroupNotFound},
                {"materia o actividad no encontrada en ASIGNOMT", skippedSubjectNotFound},
                {"franja horaria no encontrada en DIASHORAST", skippedSlotNotFound},
            };
            for (const auto& [reason, count] : reasons) {
                if (count > 0) {
                    out << "  " << reason << ": " << count << "\n";
                }
            }
        }
        listSection(out,
                    "Profesores de SOLUC que no están en PROFT: sus actividades se escriben sin profesor "
                    "(profesor: registros)",
                    teachersNotFound);
        listSection(
            out,
            "Aulas de SOLUC que no están en AULAT: sus actividades se escriben sin aula (aula: registros)",
            roomsNotFound);
        // Only the count of replaced values is kept, not which values they were.
        if (valuesWithControlCharacters > 0) {
            out << "Valores con caracteres de control, escritos con «?» en su lugar: "
                << valuesWithControlCharacters << "\n";
        }
        if (!outputFile.empty()) {
            out << "Documento: " << outputFile << "\n";
        }
        timetableText(out, *this);
        return out.str();
    }

    // The export body: a table line says "registro" for exactly one record and "registros" for any
    // other count, zero included.
    if (!tables.empty()) {
        out << "Tablas escritas:\n";
        for (const TableCount& t : tables) {
            out << "  " << t.table << ": " << t.records << (t.records == 1 ? " registro" : " registros")
                << "\n";
        }
    }
    // Code changes and omissions are turned into lines first, so they go through the same
    // listSection as the plain string lists.
    std::vector<std::string> changes;
    for (const CodeChange& c : codeChanges) {
        changes.push_back(c.table + ": «" + c.original + "» → «" + c.written + "»");
    }
    listSection(out, "Códigos cambiados por repetidos o largos", changes);
    std::vector<std::string> omitted;
    for (const Omission& o : omissions) {
        omitted.push_back(o.table + ": «" + o.code + "», " + o.reason);
    }
    listSection(out, "Elementos sin registro", omitted);
    listSection(out,
                "Códigos que reciben dos elementos distintos (Horavia los tomará por uno solo; dé a uno otro "
                "código en Pincel-eKade)",
                codesShared);
    listSection(out, "Tutores que no están en PROFT (grupo: tutor)", tutorsNotFound);
    listSection(out, "Enseñanzas no encontradas (grupo: enseñanza)", teachingsNotFound);
    listSection(out, "Departamentos no encontrados (profesor: departamento)", departmentsNotFound);
    listSection(
        out, "Materias de grupo que no están entre las materias ni los tipos de actividad (materia: grupos)",
        subjectsNotFound);
    listSection(
        out,
        "Materias que volverán a Pincel-eKade con el código de otra (la importación devuelve sus diez "
        "primeros caracteres)",
        subjectsReturnedAlike);
    listSection(
        out,
        "Sesiones que coinciden en el tiempo (Horavia las toma por horas distintas: una clase en cada "
        "una estaría en dos sitios a la vez)",
        sessionsOverlapping);
    listSection(out, "Sesiones que terminan antes de empezar, o cuando empiezan", sessionsBackwards);
    return out.str();
}

// Every field of the chosen body is emitted, zeros and empty lists included, so the keys stay the
// same from run to run; in the import body only errorHorario is left out when empty.
std::string RunSummary::toJson() const {
    std::ostringstream out;
    // direccion, archivo, directorioHoravia and recuperado open both bodies.
    out << "{\n  \"direccion\": " << json::quote(direction) << ",\n  \"archivo\": " << json::quote(inputFile)
        << ",\n  \"directorioHoravia\": " << json::quote(horaviaDir);
    out << ",\n  \"recuperado\": " << jsonList(recovered);
    if (direction == "importar" || direction == "horario") {
        out << ",\n  \"registrosSoluc\": " << solucRecords
            << ",\n  \"registrosSolucSinLeer\": " << solucUnread << ",\n  \"clases\": " << lessons
            << ",\n  \"tareas\": " << tasks
            << ",\n  \"omitidos\": {\"diaOHoraCero\": " << skippedDayOrSlotZero
            << ", \"grupoNoEncontrado\": " << skippedGroupNotFound
            << ", \"materiaNoEncontrada\": " << skippedSubjectNotFound
            << ", \"franjaNoEncontrada\": " << skippedSlotNotFound
            << "},\n  \"profesoresNoEncontrados\": " << jsonList(teachersNotFound)
            << ",\n  \"aulasNoEncontradas\": " << jsonList(roomsNotFound)
            << ",\n  \"valoresConCaracteresDeControl\": " << valuesWithControlCharacters
            << ",\n  \"documento\": " << json::quote(outputFile)
            << ",\n  \"horario\": " << json::quote(timetableFile)
            << ",\n  \"comprobacion\": {\"gruposEnDosSitios\": " << groupClashes
            << ", \"profesoresEnDosSitios\": " << teacherClashes << ", \"aulasEnDosSitios\": " << roomClashes
            << ", \"materiasConSesionesDistintas\": " << hoursDiffering << "}";
        if (!timetableError.empty()) {
            out << ",\n  \"errorHorario\": " << json::quote(timetableError);
        }
        out << "\n}\n";
        return out.str();
    }
    out << ",\n  \"tablas\": {";
    // tablas is an object keyed by table name, in the order setTableCount first saw each; a
    // separator goes before every entry but the first.
    for (std::size_t i = 0; i < tables.size(); ++i) {
        out << (i == 0 ? "" : ", ") << json::quote(tables[i].table) << ": " << tables[i].records;
    }
    out << "},\n  \"codigosCambiados\": [";
    // Code changes and omissions become arrays of objects, one per entry, keeping their fields
    // apart rather than joined into a line as in the text.
    for (std::size_t i = 0; i < codeChanges.size(); ++i) {
        const CodeChange& c = codeChanges[i];
        out << (i == 0 ? "" : ", ") << "{\"tabla\": " << json::quote(c.table)
            << ", \"original\": " << json::quote(c.original) << ", \"escrito\": " << json::quote(c.written)
            << "}";
    }
    out << "],\n  \"sinRegistro\": [";
    for (std::size_t i = 0; i < omissions.size(); ++i) {
        const Omission& o = omissions[i];
        out << (i == 0 ? "" : ", ") << "{\"tabla\": " << json::quote(o.table)
            << ", \"codigo\": " << json::quote(o.code) << ", \"motivo\": " << json::quote(o.reason) << "}";
    }
    out << "],\n  \"codigosCompartidos\": " << jsonList(codesShared)
        << ",\n  \"tutoresNoEncontrados\": " << jsonList(tutorsNotFound)
        << ",\n  \"ensenanzasNoEncontradas\": " << jsonList(teachingsNotFound)
        << ",\n  \"departamentosNoEncontrados\": " << jsonList(departmentsNotFound)
        << ",\n  \"materiasDeGrupoNoEncontradas\": " << jsonList(subjectsNotFound)
        << ",\n  \"materiasQueVuelvenConOtroCodigo\": " << jsonList(subjectsReturnedAlike)
        << ",\n  \"sesionesQueCoinciden\": " << jsonList(sessionsOverlapping)
        << ",\n  \"sesionesAlReves\": " << jsonList(sessionsBackwards) << "\n}\n";
    return out.str();
}

} // namespace vinculor
