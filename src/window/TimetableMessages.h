#pragma once

#include <string>

namespace vinculor {

// What the user reads when "Ver horario" cannot show the timetable document
// (its path as the system writes paths).
inline std::string timetableMissingMessage(const std::string& file) {
    return "No se encuentra el horario «" + file +
           "»: se ha movido o borrado después de la importación. Vuelva a importar para escribirlo de nuevo.";
}

inline std::string timetableNotOpenedMessage(const std::string& file) {
    return "No se ha podido abrir el horario «" + file + "» en el navegador: ábralo desde su carpeta.";
}

} // namespace vinculor
