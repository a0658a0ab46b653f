/*
 * Exercises runExport end to end against two temporary folders. `work` receives the school XML
 * that each test writes, and `htemp` is the table directory the fixture binds `state` to before
 * any run. A test scripts the file dialog's answer in ScriptedUi, runs the export, then checks the
 * returned RunOutcome, the messages, state.TransformStatus, the window closes and the tables left
 * in htemp. Because `state` outlives each call, a test that runs twice relies on what the first
 * run left in it. Refusals are checked by catching Error and comparing a snapshot of htemp taken
 * before the run with one taken after.
 */
#include "export/ExportRun.h"

#include "base/Error.h"
#include "export/ExportContext.h"
#include "export/HoraviaStaging.h"
#include "files/FileSystem.h"
#include "support/ScriptedUi.h"
#include "support/TableDump.h"
#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vinculor::exporting {
namespace {

using testing::ScriptedUi;
using testing::snapshot;
using testing::TempDir;
using testing::writeText;
namespace fs = std::filesystem;

// A school with elements in each family the export reads: two subjects, one activity type, two
// teachers, one room, one group tutored by the first teacher, and two sessions. The group's
// subject hours are left as %HORAS% for school() to fill.
const char* const kSchool = R"(<?xml version="1.0" encoding="UTF-8"?>
<Centro Codigo="38001" Nombre="IES" CursoEscolar="2026" Version="1">
  <Materias><Materia Codigo="MAT" Denominacion="Matemáticas"/><Materia Codigo="LEN" Denominacion="Lengua"/></Materias>
  <TiposActividad><TipoActividad Codigo="GUA" Denominacion="Guardia"/></TiposActividad>
  <Profesores><Profesor Codigo="P1" Nombre="Ana"/><Profesor Codigo="P2" Nombre="Luis"/></Profesores>
  <Aulas><Aula Codigo="A1" Denominacion="Aula 1"/></Aulas>
  <Grupos><Grupo Codigo="1A" CodigoTutor="P1"><MateriasGrupo><MateriaGrupo Codigo="MAT" Horas="%HORAS%"/></MateriasGrupo></Grupo></Grupos>
  <Sesiones><Sesion Dia="L" HoraInicio="08:00" HoraFin="08:55"/><Sesion Dia="L" HoraInicio="08:55" HoraFin="09:50"/></Sesiones>
</Centro>
)";

// Returns the template with its placeholder replaced; 7 is the length of "%HORAS%". The default
// "02,00", written with a decimal comma, reaches ASIGT as 2 in the completed-run test.
std::string school(const std::string& horas = "02,00") {
    std::string xml = kSchool;
    xml.replace(xml.find("%HORAS%"), 7, horas);
    return xml;
}

// Each test gets fresh folders, a fresh RunState and a fresh scripted interface.
class ExportRunTest : public ::testing::Test {
protected:
    TempDir work;
    TempDir htemp;
    // Kept across the runs of one test. The cancelled-dialog tests depend on it remembering the
    // last confirmed file, and the command-line test depends on its LaunchedWithParams.
    RunState state;
    ScriptedUi ui;

    // Binds the output directory and the tables to htemp before any run, so no run here writes
    // outside the temporary folder.
    ExportRunTest() {
        state.horaviaDir = htemp.path();
        state.tables.bindAll(htemp.path());
    }

    // Always writes to the same file, work/centro.xml, replacing whatever an earlier call wrote.
    // It returns the path in the form the dialog would give it.
    std::string input(const std::string& content) {
        const auto path = work / "centro.xml";
        writeText(path, content);
        return path.string();
    }

    // Tables of an earlier export, and files that are none of ours.
    void prepareHoravia() {
        // The names mix upper and lower case (cursost.mdx) and include files a run should keep
        // (SOLUC.DBF, otro.txt); the completed-run test checks which of them survive.
        for (const char* name : {"ASIGNOMT.DBF", "PROFT.DBF", "ASIGT.DBF", "COUNTSES.DBF", "COUNTSES.MDX",
                                 "CURSOST.DBF", "cursost.mdx", "SOLUC.DBF", "otro.txt"}) {
            writeText(htemp / name, std::string("old ") + name);
        }
    }
};

// No path that an export makes is longer than the deepest its folder allows
// for: the length that an export on Windows is held to.
TEST_F(ExportRunTest, NoPathItMakesIsDeeperThanItsFolderAllowsFor) {
    prepareHoravia();
    ui.dialogAnswers = {input(school())};
    const fs::path::string_type dir = fs::absolute(htemp.path()).native();
    std::size_t deepest = 0;
    // The hook sees every path the file layer touches, and only paths under htemp count toward the
    // deepest length. Both sides are made absolute and native, so the prefix test and the lengths
    // compare like with like.
    files::FaultInjection::watch([&](std::string_view, const fs::path& path) {
        const fs::path::string_type p = fs::absolute(path).native();
        if (p.starts_with(dir)) {
            deepest = std::max(deepest, p.size());
        }
    });
    const RunOutcome outcome = runExport(state, ui);
    // Removes the hook before the assertions, so a failing ASSERT does not leave it installed for
    // later tests.
    files::FaultInjection::watch({});
    ASSERT_EQ(outcome, RunOutcome::Completed);
    // This checks equality, not merely an upper limit. The bound deepestPath computes is actually
    // reached, so it is neither short of nor wider than what a run does.
    EXPECT_EQ(deepest, HoraviaStaging::deepestPath(htemp.path(), kExportTables));
}

TEST_F(ExportRunTest, CompletedRunReplacesTheTablesAndRemovesTheCourseTable) {
    prepareHoravia();
    ui.dialogAnswers = {input(school())};
    EXPECT_EQ(runExport(state, ui), RunOutcome::Completed);

    // A completed interactive run shows one message, sets TransformStatus to 1, does not close the
    // window and leaves the hourglass off.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Proceso finalizado"});
    EXPECT_EQ(state.TransformStatus, 1);
    EXPECT_EQ(ui.closes, 0);
    EXPECT_FALSE(ui.hourglass);

    const auto files = snapshot(htemp.path());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        names.push_back(name);
    }
    // The seeded course table and its lower-case index are gone; AULAT, DIASHORAST and GRUPOST are
    // new; the solution table and the foreign file stay. The list is in byte order, with
    // upper-case names before otro.txt, as the snapshot's names come.
    EXPECT_EQ(names, (std::vector<std::string>{"ASIGNOMT.DBF", "ASIGT.DBF", "AULAT.DBF", "COUNTSES.DBF",
                                               "COUNTSES.MDX", "DIASHORAST.DBF", "GRUPOST.DBF", "PROFT.DBF",
                                               "SOLUC.DBF", "otro.txt"}));
    // SOLUC.DBF keeps its seeded contents, so the export does not rewrite it.
    EXPECT_EQ(files.at("SOLUC.DBF"), "old SOLUC.DBF");
    // Subjects and activity types share ASIGNOMT, in the order the XML lists them: the two
    // subjects first, then the activity type.
    EXPECT_EQ(testing::dumpRows(htemp.path(), "ASIGNOMT", {"COD", "NOMBRE"}),
              (std::vector<std::string>{"MAT|Matemáticas", "LEN|Lengua", "GUA|Guardia"}));
    EXPECT_EQ(testing::dumpRows(htemp.path(), "GRUPOST", {"ABREV", "TUTOR"}),
              std::vector<std::string>{"1A|P1"});
    EXPECT_EQ(testing::dumpRows(htemp.path(), "ASIGT", {"CASIG", "HORAS"}),
              std::vector<std::string>{"MAT|2"});
}

// Setting LaunchedWithParams to 2 puts the run in command-line mode. With no dialog answer
// scripted, the first run finds no input: TransformStatus becomes -1 rather than the interactive
// 0, the window closes once, and the hourglass is never touched. The second run completes and
// closes the window again, bringing the count to 2.
TEST_F(ExportRunTest, CommandLineRunClosesTheWindowAfterEitherOutcome) {
    state.LaunchedWithParams = 2;
    EXPECT_EQ(runExport(state, ui), RunOutcome::InputMissing);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"No existe archivo"});
    EXPECT_EQ(state.TransformStatus, -1);
    EXPECT_EQ(ui.closes, 1);
    EXPECT_EQ(ui.hourglassChanges, 0);

    ui.dialogAnswers = {input(school())};
    EXPECT_EQ(runExport(state, ui), RunOutcome::Completed);
    EXPECT_EQ(state.TransformStatus, 1);
    EXPECT_EQ(ui.closes, 2);
}

// Three answers that give no file: a cancelled dialog with no earlier file to fall back on, a path
// that does not exist, and a path to a folder. Each shows the same message, TransformStatus stays
// 0, and htemp stays as it was.
TEST_F(ExportRunTest, MissingFileInteractivelyChangesNothing) {
    prepareHoravia();
    const auto before = snapshot(htemp.path());
    for (const std::optional<std::string>& answer : std::vector<std::optional<std::string>>{
             std::nullopt, (work / "borrado.xml").string(), work.path().string()}) {
        ui.dialogAnswers = {answer};
        EXPECT_EQ(runExport(state, ui), RunOutcome::InputMissing);
    }
    EXPECT_EQ(ui.messages, std::vector<std::string>(3, "No existe archivo"));
    EXPECT_EQ(state.TransformStatus, 0);
    EXPECT_EQ(ui.closes, 0);
    EXPECT_EQ(snapshot(htemp.path()), before);
}

// The first run confirms the file in `state`. The second dialog is cancelled, yet that run
// completes, exporting the same file again.
TEST_F(ExportRunTest, ACancelledDialogExportsTheLastConfirmedFileAgain) {
    ui.dialogAnswers = {input(school())};
    runExport(state, ui);
    ui.dialogAnswers = {std::nullopt};
    EXPECT_EQ(runExport(state, ui), RunOutcome::Completed);
    EXPECT_EQ(ui.messages, std::vector<std::string>(2, "Proceso finalizado"));
}

TEST_F(ExportRunTest, AFileWithoutSchoolDataIsRefusedAndTouchesNothing) {
    struct Case {
        const char* name;
        std::string content;
        std::string message;
    };
    // Each content is refused by throwing Error before any table is written, and the message must
    // contain the case's text. Only the case with a «horario» element gets the extra sentence
    // pointing at the import.
    const Case cases[] = {
        // The import's own result beside the school's file: a "Centro" root, no school data.
        {"import result",
         "<Centro Codigo='38001' Nombre='IES' CursoEscolar='2026' FechaExportacion='x' Version='1'><horario>"
         "<actividad/><actividad/></horario></Centro>",
         "no tiene datos del centro: ni materias, ni tipos de actividad, ni profesores, ni departamentos, ni "
         "aulas, ni grupos, ni enseñanzas, ni sesiones.\nTiene un elemento "
         "«horario»: parece el resultado de una importación"},
        {"empty school", "<Centro Codigo='38001' Nombre='IES' CursoEscolar='2026' Version='1'/>",
         "no tiene datos del centro"},
        {"families without elements", "<Centro><Materias/><Profesores></Profesores><Aulas/></Centro>",
         "no tiene datos del centro"},
    };
    prepareHoravia();
    const auto before = snapshot(htemp.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.dialogAnswers = {input(c.content)};
        try {
            runExport(state, ui);
            // Reached only if runExport returned instead of throwing. ADD_FAILURE, unlike FAIL,
            // lets the loop go on and still compare the snapshot and the state for this case and
            // the next.
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(snapshot(htemp.path()), before);
        // The hourglass is off again after the throw, and TransformStatus keeps 0, as for an
        // interactive run that changed nothing.
        EXPECT_FALSE(ui.hourglass);
        EXPECT_EQ(state.TransformStatus, 0);
    }
}

// Two codes that differ only in a character the tables cannot hold would
// become one; and the import could not give such a code back.
TEST_F(ExportRunTest, ACodeTheTablesCannotHoldIsRefusedAndTouchesNothing) {
    struct Case {
        std::string from, to; // in the school above
        std::string message;
    };
    // Positions in the messages count characters from 1. For example, "LABORATORIO-QUIMIΩ" has Ω
    // as its 18th character and is refused, although it is within twenty characters.
    // "LABORATORIO-QUIMICA-Ω" puts Ω at 21, past twenty, and is still refused because the last two
    // characters of a long code are kept. "MATEMATICAΩ" puts Ω at 11.
    const Case cases[] = {
        {"Materia Codigo=\"MAT\"", "Materia Codigo=\"MAŁ\"",
         "El código «MAŁ» de una materia (Materia) del archivo «"},
        // Shown by its number too: a control or zero-width character shows as nothing.
        {"Materia Codigo=\"LEN\"", "Materia Codigo=\"L\u200bEN\"",
         "tiene en la posición 2 el carácter «\u200b» (U+200B)"},
        {"Materia Codigo=\"LEN\"", "Materia Codigo=\"LE\u0096N\"", "«\u0096» (U+0096), que las tablas"},
        // A room without a code is known by the first ten characters of its name.
        {"Aula Codigo=\"A1\" Denominacion=\"Aula 1\"", "Aula Codigo=\"\" Denominacion=\"Aula Ω\"",
         "El nombre «Aula Ω» de un aula (Aula) sin código del archivo «"},
        // A room's code is kept whole up to twenty characters, and a code of
        // more than ten keeps its last two in Horavia's own.
        {"Aula Codigo=\"A1\"", "Aula Codigo=\"LABORATORIO-QUIMIΩ\"", "en la posición 18 el carácter «Ω»"},
        {"Aula Codigo=\"A1\"", "Aula Codigo=\"LABORATORIO-QUIMICA-Ω\"", "en la posición 21 el carácter «Ω»"},
        {"Materia Codigo=\"MAT\"", "Materia Codigo=\"MATEMATICAΩ\"", "en la posición 11 el carácter «Ω»"},
        {"Grupo Codigo=\"1A\"", "Grupo Codigo=\"1ESO-BILINGŁ\"", "en la posición 12 el carácter «Ł»"},
        {"TipoActividad Codigo=\"GUA\"", "TipoActividad Codigo=\"GUA中\"",
         "El código «GUA中» de un tipo de actividad (TipoActividad)"},
        {"Profesor Codigo=\"P2\"", "Profesor Codigo=\"PĆ\"", "El código «PĆ» de un profesor (Profesor)"},
        {"Aula Codigo=\"A1\"", "Aula Codigo=\"AΩ\"", "El código «AΩ» de un aula (Aula)"},
        {"Grupo Codigo=\"1A\"", "Grupo Codigo=\"1Ș\"", "El código «1Ș» de un grupo (Grupo)"},
    };
    prepareHoravia();
    const auto before = snapshot(htemp.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string xml = school();
        // Each `from` text occurs once in the school, so find locates the one element to change.
        xml.replace(xml.find(c.from), c.from.size(), c.to);
        ui.dialogAnswers = {input(xml)};
        try {
            runExport(state, ui);
            ADD_FAILURE();
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            // Every refusal, whatever the family, carries this sentence showing what the code
            // would become.
            EXPECT_NE(message.find("que las tablas de Horavia no pueden guardar: quedaría como «"),
                      std::string::npos)
                << message;
            // The note about control characters appears exactly in the U+0096 case, the only
            // control character here; the zero-width U+200B case does not get it.
            EXPECT_EQ(message.find("U+0096") != std::string::npos,
                      message.find("Es un carácter de control") != std::string::npos)
                << message;
        }
        // No refused code leaves a trace in htemp, and TransformStatus stays 0.
        EXPECT_EQ(snapshot(htemp.path()), before);
        EXPECT_EQ(state.TransformStatus, 0);
    }

    // What the tables do not keep of a code (or of the name that stands for
    // it) may have any character.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"Profesor Codigo=\"P2\"", "Profesor Codigo=\"PROFESORA-Ł\""},
             {"Aula Codigo=\"A1\" Denominacion=\"Aula 1\"",
              "Aula Codigo=\"\" Denominacion=\"Laboratorio Ω\""},
             {"Materia Codigo=\"MAT\"", "Materia Codigo=\"MATEMATICAS-Ω-12\""},
         }) {
        // Each replacement in this loop puts the character the tables lack where it is not kept.
        // It goes at the 11th character of a teacher code, the 13th of a room name (only ten count
        // for a room without a code), and the 13th of a 16-character subject code whose last two
        // are "12". Each of these runs completes.
        SCOPED_TRACE(to);
        std::string xml = school();
        xml.replace(xml.find(from), from.size(), to);
        ui.dialogAnswers = {input(xml)};
        EXPECT_EQ(runExport(state, ui), RunOutcome::Completed);
        for (const auto& [table, keys] : std::vector<std::pair<std::string, std::vector<std::string>>>{
                 {"ASIGNOMT", {"COD", "CODLARGO", "ABREV_GESTION"}},
                 {"PROFT", {"ABREV"}},
                 {"AULAT", {"ABREV", "ABREV_GESTION"}},
                 {"GRUPOST", {"ABREV"}}}) {
            // The check covers the key columns of every table written, so none of them holds a
            // character replaced by '?'.
            for (const std::string& row : testing::dumpRows(htemp.path(), table, keys)) {
                EXPECT_EQ(row.find('?'), std::string::npos) << table << ": " << row;
            }
        }
    }

    // A name is only shown: it goes with '?' where the tables lack its character.
    std::string xml = school();
    // 13 is the length of the attribute text being replaced, the second teacher's name.
    xml.replace(xml.find("Nombre=\"Luis\""), 13, "Nombre=\"Łukasz\"");
    ui.dialogAnswers = {input(xml)};
    EXPECT_EQ(runExport(state, ui), RunOutcome::Completed);
    // Only that name changes, its first character becoming '?'; the codes in ABREV are untouched.
    EXPECT_EQ(testing::dumpRows(htemp.path(), "PROFT", {"ABREV", "NOMBRE"}),
              (std::vector<std::string>{"P1|Ana,", "P2|?ukasz,"}));
}

// With no element at all there is no «horario» element either, so the refusal must not point at
// the import.
TEST_F(ExportRunTest, EmptyCentroIsNotTakenForTheImportsResult) {
    ui.dialogAnswers = {input("<Centro/>")};
    try {
        runExport(state, ui);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).find("horario"), std::string::npos) << e.what();
    }
}

TEST_F(ExportRunTest, ASchoolWithOnlySomeFamiliesStillExports) {
    // One family, even of a single element (which gives no record), is school data.
    for (const char* body : {"<Aulas><Aula Codigo='A1'/><Aula Codigo='A2'/></Aulas>",
                             "<Sesiones><Sesion Dia='L' HoraInicio='08:00' HoraFin='08:55'/></Sesiones>",
                             "<Departamentos><Departamento Codigo='D1'/></Departamentos><horario/>"}) {
        // The third body also has an empty «horario» element, yet its department family is enough
        // for it to export.
        SCOPED_TRACE(body);
        // `ui` is reset for each body so that the message list holds only this run's one message.
        // `state` is kept, which does not matter here because every run picks its own file.
        ui = ScriptedUi{};
        ui.dialogAnswers = {input(std::string("<Centro>") + body + "</Centro>")};
        EXPECT_EQ(runExport(state, ui), RunOutcome::Completed);
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Proceso finalizado"});
    }
}

// The swap has a step of its own: a failure there is not put down to the last table written.
TEST_F(ExportRunTest, AFailedSwapIsReportedInItsOwnStep) {
    prepareHoravia();
    // Replacing the seeded ASIGT.DBF with a directory of the same name lets every table be
    // written, then makes putting them in place fail.
    fs::remove(htemp / "ASIGT.DBF");
    fs::create_directory(htemp / "ASIGT.DBF");
    ui.dialogAnswers = {input(school())};
    EXPECT_THROW(runExport(state, ui), Error);
    ASSERT_FALSE(ui.progressReports.empty());
    // The last step reported is the swap, numbered 9 of 10, and the directory is still there,
    // unchanged by the failed swap.
    EXPECT_EQ(ui.progressReports.back(), "9/10 Sustituyendo las tablas de Horavia");
    EXPECT_TRUE(fs::is_directory(htemp / "ASIGT.DBF"));
}

TEST_F(ExportRunTest, ProgressComesStepByStepAndTheSummarySaysWhere) {
    const std::string file = input(school());
    ui.dialogAnswers = {file};
    ASSERT_EQ(runExport(state, ui), RunOutcome::Completed);
    // Ten reports, numbered 0 to 9 out of 10, one per step and in this order. Subjects and
    // activity types are separate steps even though both go to ASIGNOMT.
    EXPECT_EQ(ui.progressReports,
              (std::vector<std::string>{
                  "0/10 Leyendo el archivo XML", "1/10 Preparando la carpeta de Horavia",
                  "2/10 Materias (ASIGNOMT)", "3/10 Tipos de actividad (ASIGNOMT)", "4/10 Profesores (PROFT)",
                  "5/10 Aulas (AULAT)", "6/10 Grupos (GRUPOST)", "7/10 Sesiones (DIASHORAST, COUNTSES)",
                  "8/10 Materias de grupo (ASIGT)", "9/10 Sustituyendo las tablas de Horavia"}));
    // The summary names the input file and the output directory; the details text shows each with
    // a newline after it, and PROFT counts the two teachers.
    EXPECT_EQ(state.summary.inputFile, file);
    EXPECT_EQ(state.summary.horaviaDir, htemp.path().string());
    const std::string text = ui.details.front();
    EXPECT_NE(text.find("Archivo XML: " + file + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Directorio de Horavia: " + htemp.path().string() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PROFT: 2 registros"), std::string::npos) << text;

    // A missing file: the second line names the path looked at and the help's page of messages.
    ui = ScriptedUi{};
    // `state` still holds the first run's file, but the path answered here is the one looked at
    // and named in the details.
    ui.dialogAnswers = {(work / "borrado.xml").string()};
    EXPECT_EQ(runExport(state, ui), RunOutcome::InputMissing);
    ASSERT_EQ(ui.messages, std::vector<std::string>{"No existe archivo"});
    EXPECT_NE(ui.details.front().find("«" + (work / "borrado.xml").string() + "»"), std::string::npos);
    EXPECT_NE(ui.details.front().find("mensajes.html"), std::string::npos);
    // A missing file stops the run before the first step is reported.
    EXPECT_TRUE(ui.progressReports.empty());
}

// Runs once with a file, then once with a cancelled dialog that exports the same file again. The
// rows of ASIGNOMT must match and number three: the two subjects and the activity type.
TEST_F(ExportRunTest, ASecondRunWritesIdenticalTables) {
    ui.dialogAnswers = {input(school())};
    runExport(state, ui);
    const auto first = testing::dumpRows(htemp.path(), "ASIGNOMT");
    ui.dialogAnswers = {std::nullopt};
    runExport(state, ui);
    EXPECT_EQ(testing::dumpRows(htemp.path(), "ASIGNOMT"), first);
    EXPECT_EQ(first.size(), 3u);
}

} // namespace
} // namespace vinculor::exporting
