/*
 * Runs the command-line front end from start to finish and checks its exit status, standard output
 * and standard error. Each test gets a fixture with a fresh work directory holding a small school
 * XML and a second directory, htemp, used as the Horavia directory. "exportar" writes tables into
 * htemp; later steps read them back with "tabla", or copy in a reference SOLUC.DBF so that
 * "importar" and "horario" have a solution to read. Most tests go through runCli. One test calls
 * run directly with an output stream that refuses every write, to check how write failures are
 * reported.
 */
#include "cli/Cli.h"

#include "dbf/Table.h"
#include "files/FileSystem.h"
#include "support/RunCli.h"
#include "support/ScopedEnvironment.h"
#include "support/TableDump.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vinculor::cli {
namespace {

using testing::readText;
using testing::TempDir;
using testing::writeText;
using Json = nlohmann::ordered_json;

using Result = testing::CliResult;

// `errIsTerminal`: as if standard error were a terminal.
Result cli(std::vector<std::string> args, bool errIsTerminal = false) {
    // Moves the arguments into runCli. The flag decides whether the run treats standard error as a
    // terminal, which is what turns progress output on in
    // ProgressGoesToATerminalOnlyAndNeverWithJson.
    return testing::runCli(std::move(args), errIsTerminal);
}

// Drops and renames that the summary must count: a repeated subject, a long
// room code, a tutor PROFT lacks, an unknown teaching and department.
const char* const kSchool = R"(<Centro Codigo="1" Nombre="IES" CursoEscolar="2026" Version="1">
  <Materias><Materia Codigo="MAT"/><Materia Codigo="MAT"/><Materia Codigo="MATEMATICAS1"/></Materias>
  <Departamentos><Departamento Codigo="D1" Denominacion="Ciencias"/></Departamentos>
  <Profesores><Profesor Codigo="P1" CodigoDep="D1"/><Profesor Codigo="P1" CodigoDep="D2"/></Profesores>
  <Aulas><Aula Codigo="LABORATORIO1"/></Aulas>
  <Ensenanzas><Ensenanza Codigo="ESO" Denominacion="ESO"/></Ensenanzas>
  <Grupos><Grupo Codigo="1A" CodigoTutor="P9" CodigoEnsenanza="BAC"/></Grupos>
  <Sesiones><Sesion Dia="L" HoraInicio="08:00" HoraFin="09:00"/></Sesiones>
</Centro>)";

// Each test gets two new temporary directories: work for the inputs and htemp for the Horavia
// tables.
class CliTest : public ::testing::Test {
protected:
    TempDir work;
    TempDir htemp;
    // Declared after work, so work already exists when this initializer builds the path from it.
    std::string school = (work / "centro.xml").string();

    // Every test starts from kSchool. A test that needs other input overwrites the file.
    CliTest() { writeText(school, kSchool); }
};

// The expected lines follow from kSchool. ASIGNOMT has 3 Materia entries and the repeated MAT is
// dropped, so 2 remain. PROFT keeps both P1 entries, and the second is written as P11. 1A names
// tutor P9 and teaching BAC, which are unknown. The second P1 names department D2, which is
// unknown.
TEST_F(CliTest, ExportPrintsItsSummaryAndImportNeedsTheSolution) {
    const Result exported = cli({"exportar", school, "--htemp", htemp.path().string()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.out.find("Proceso finalizado"), std::string::npos);
    for (const char* line :
         {"ASIGNOMT: 2 registros", "PROFT: 2 registros", "DIASHORAST: 1 registro",
          "ASIGNOMT: «MATEMATICAS1» → «MATEMATIS1»", "PROFT: «P1» → «P11»",
          "AULAT: «LABORATORIO1» → «LABORATOO1»", "ASIGNOMT: «MAT», su código corto «MAT» ya existe",
          "1A: P9", "1A: BAC", "  P1: D2"}) {
        EXPECT_NE(exported.out.find(line), std::string::npos) << line << "\n" << exported.out;
    }

    // No SOLUC.DBF exists in htemp yet, so the import stops with status 2 instead of 1.
    const Result missing = cli({"importar", school, "--htemp", htemp.path().string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.out.find("No existe archivo XML o Solución."), std::string::npos);
}

// The same run on a terminal and redirected must give the same standard output; only standard
// error differs.
TEST_F(CliTest, ProgressGoesToATerminalOnlyAndNeverWithJson) {
    const std::string h = htemp.path().string();
    const Result onTerminal = cli({"exportar", school, "--htemp", h}, true);
    ASSERT_EQ(onTerminal.status, 0) << onTerminal.err;
    // Each step on one line rewritten in place, in the run's order, then the line cleared.
    const std::vector<std::string> steps = {"[1/10] Leyendo el archivo XML", "[3/10] Materias (ASIGNOMT)",
                                            "[9/10] Materias de grupo (ASIGT)",
                                            "[10/10] Sustituyendo las tablas de Horavia"};
    // Each search starts where the previous step was found, so the steps must appear in the listed
    // order.
    std::size_t at = 0;
    for (const std::string& step : steps) {
        const std::size_t found = onTerminal.err.find("\r" + step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << onTerminal.err;
        at = found;
    }
    // The line is blanked at the end; standard output holds no progress.
    const std::size_t blanked = onTerminal.err.rfind("\r" + std::string(10, ' '));
    ASSERT_NE(blanked, std::string::npos) << onTerminal.err;
    // From there to the end of the stream there are only spaces and one final carriage return.
    EXPECT_EQ(onTerminal.err.find_first_not_of(' ', blanked + 1), onTerminal.err.size() - 1);
    EXPECT_EQ(onTerminal.err.back(), '\r');
    EXPECT_EQ(onTerminal.out.find('\r'), std::string::npos);

    // With no terminal, nothing at all goes to standard error on success.
    const Result redirected = cli({"exportar", school, "--htemp", h});
    EXPECT_EQ(redirected.err, "");
    EXPECT_EQ(redirected.out, onTerminal.out);
    // With --json, a terminal gets no progress either.
    const Result json = cli({"exportar", school, "--htemp", h, "--json"}, true);
    EXPECT_EQ(json.err, "Proceso finalizado\n"); // the messages, without progress
    // dump() quotes and escapes the path the way the JSON writer must, for example backslashes in
    // Windows paths.
    EXPECT_NE(json.out.find("\"archivo\": " + nlohmann::json(school).dump()), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"directorioHoravia\": " + nlohmann::json(h).dump()), std::string::npos)
        << json.out;

    // The summary names the file and the Horavia directory; a run stopped by an
    // error says in which step and where the help explains it.
    EXPECT_NE(redirected.out.find("Archivo XML: " + school + "\n"), std::string::npos) << redirected.out;
    // The next step inserts group 1B before 1A. Its MateriaGrupo has Horas='tres', which is not a
    // number, so the run fails at the ASIGT step.
    EXPECT_NE(redirected.out.find("Directorio de Horavia: " + h + "\n"), std::string::npos) << redirected.out;
    // The 8 replaced characters are exactly "<Grupos>". The inserted text reopens that element, so
    // the rest of kSchool stays valid XML.
    writeText(school, std::string(kSchool).replace(std::string(kSchool).find("<Grupos>"), 8,
                                                   "<Grupos><Grupo Codigo='1B'><MateriasGrupo><MateriaGrupo "
                                                   "Codigo='MAT' Horas='tres'/></MateriasGrupo></Grupo>"));
    const Result failed = cli({"exportar", school, "--htemp", h}, true);
    // A failed conversion exits with 1, not with 2, which is kept for missing inputs.
    EXPECT_EQ(failed.status, 1);
    // The message must give the parser's reason, then where in the XML it happened, then which
    // step was running.
    for (const char* line : {"'tres' is not a valid floating point value\n",
                             "\nEn el grupo «1B», materia «MAT», atributo «Horas»",
                             "\nOcurrió en el paso «Materias de grupo (ASIGT)»"}) {
        EXPECT_NE(failed.err.find(line), std::string::npos) << line << "\n" << failed.err;
    }
    EXPECT_NE(failed.err.find("mensajes.html"), std::string::npos);
}

// Status 2 is for an input that does not exist: the XML file, the solution, or the Horavia
// directory of "importar". Every other error gives 1, and help or version gives 0. A missing
// Horavia directory therefore gives 1 for "exportar" and 2 for "importar".
TEST_F(CliTest, ExitStatusesForEachOutcome) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string stream; // "out" or "err"
        std::string text;
    };
    // An unclosed root element, so the file exists but cannot be parsed.
    writeText(work / "roto.xml", "<Centro>");
    const std::string h = htemp.path().string();
    const Case cases[] = {
        {"missing XML",
         {"exportar", (work / "no.xml").string(), "--htemp", h},
         2,
         "out",
         "No existe archivo"},
        {"broken XML",
         {"exportar", (work / "roto.xml").string(), "--htemp", h},
         1,
         "err",
         "no es un documento XML"},
        {"no Horavia dir",
         {"exportar", school, "--htemp", (work / "nada").string()},
         1,
         "err",
         "No existe el directorio de Horavia"},
        {"unknown option", {"exportar", school, "--rapido"}, 1, "err", "Opción desconocida: --rapido"},
        {"unknown command", {"convertir", school}, 1, "err", "Orden desconocida: convertir"},
        {"no file", {"exportar"}, 1, "err", "Falta el archivo."},
        {"csv with a run", {"exportar", school, "--csv"}, 1, "err", "--csv solo vale para la orden tabla."},
        {"help", {"--help"}, 0, "out", "Estado de salida: 0 terminado, 2 falta"},
        {"version", {"--version"}, 0, "out", "vinculor-cli "},
        {"not a table", {"tabla", school}, 1, "err", "no es una tabla dBase"},
        // Neither the file nor the solution: each says which path it looked at.
        {"horario, missing XML",
         {"horario", (work / "no.xml").string(), "--htemp", h},
         2,
         "out",
         "No existe archivo XML o Solución.\nFalta el archivo XML «" + (work / "no.xml").string() + "»"},
        {"horario, no solution",
         {"horario", school, "--htemp", h},
         2,
         "out",
         "Falta la solución de Horavia «" + (htemp / "SOLUC.DBF").string() + "»"},
        {"importar, no Horavia dir",
         {"importar", school, "--htemp", (work / "nada").string()},
         2,
         "out",
         "No existe el directorio de Horavia «" + (work / "nada").string() + "»"},
        {"importar, Horavia dir is a file",
         {"importar", school, "--htemp", school},
         2,
         "out",
         "«" + school + "» no es un directorio: no puede ser el directorio de Horavia."},
    };
    // Each case runs separately. The stream field selects which output must contain the text.
    for (const Case& c : cases) {
        const Result r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
        EXPECT_NE((c.stream == "out" ? r.out : r.err).find(c.text), std::string::npos)
            << c.name << "\nout: " << r.out << "\nerr: " << r.err;
    }
}

// What the command writes must reach its file: one that cannot take it
// (a full disk, a closed pipe) is a failure, not a success.
TEST_F(CliTest, OutputThatCannotBeWrittenIsAFailure) {
    // Every write fails: overflow returns eof and xsputn accepts 0 bytes, so the ostream fails on
    // its first output.
    struct Refusing : std::streambuf {
        int overflow(int) override { return traits_type::eof(); }
        std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    } refusing;
    // Exporting first makes sure PROFT.DBF exists for the "tabla" case below.
    ASSERT_EQ(cli({"exportar", school, "--htemp", htemp.path().string()}).status, 0);
    // Three runs whose result goes to standard output: help text, CSV, and the JSON summary.
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"},
                                          {"tabla", (htemp / "PROFT.DBF").string(), "--csv"},
                                          {"exportar", school, "--htemp", htemp.path().string(), "--json"}}) {
        // run expects the program name at argv[0], so args[1] is the command, which the checks
        // below compare against.
        args.insert(args.begin(), "vinculor-cli");
        std::vector<char*> argv;
        for (std::string& a : args) {
            // The pointers point into args, so args must stay alive until run returns.
            argv.push_back(a.data());
        }
        std::ostream out(&refusing);
        std::ostringstream err;
        // Each case returns 1 even though the work itself succeeded.
        EXPECT_EQ(run(static_cast<int>(argv.size()), argv.data(), out, err), 1) << args[1];
        EXPECT_NE(err.str().find("No se ha podido escribir la salida de vinculor-cli"), std::string::npos)
            << args[1] << ": " << err.str();
        // The tables were written all the same: the user must not export again thinking nothing happened.
        EXPECT_EQ(err.str().find("La conversión sí ha terminado") != std::string::npos, args[1] == "exportar")
            << err.str();
    }
    // A missing input keeps its own status, whatever became of its message.
    std::string args[] = {"vinculor-cli", "importar", (work / "no-existe.xml").string(), "--htemp",
                          htemp.path().string()};
    // This input path does not exist. Its status 2 must win over the failure to write the message.
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data()};
    std::ostream out(&refusing);
    std::ostringstream err;
    EXPECT_EQ(run(5, argv, out, err), 2) << err.str();
}

// A file name starting with a dash can only be passed as a relative path, so the test switches
// into the work directory.
TEST_F(CliTest, OptionsAfterDoubleDashAreFiles) {
    const std::string dashed = (work / "-centro.xml").string();
    writeText(dashed, kSchool);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    const Result r = cli({"exportar", "--htemp", htemp.path().string(), "--", "-centro.xml"});
    // Restored right after the run and before any check.
    std::filesystem::current_path(before); // Windows keeps a current directory from being removed
    EXPECT_EQ(r.status, 0) << r.err;
}

// The environment variable names the Horavia directory when --htemp is absent. When both are
// given, the option is used.
TEST_F(CliTest, HtempOptionOverridesTheEnvironment) {
    // Accented, as a user's folder may be: Windows gives a narrow reading of
    // the environment in the ANSI code page, not in UTF-8.
    TempDir other;
    // The name is built from UTF-8 through fromUtf8, so the path holds the same characters on
    // every platform.
    const std::filesystem::path accented = other.path() / files::fromUtf8("Año 2026 – Horavia");
    std::filesystem::create_directory(accented);
    const testing::ScopedEnvironment variable("VINCULOR_HTEMP", files::toUtf8(accented));
    const Result fromEnvironment = cli({"exportar", school});
    EXPECT_EQ(fromEnvironment.status, 0) << fromEnvironment.err;
    EXPECT_TRUE(std::filesystem::exists(accented / "PROFT.DBF"));
    // The accented directory already has PROFT.DBF, so this checks htemp, which only the option
    // can have filled.
    EXPECT_EQ(cli({"exportar", school, "--htemp", htemp.path().string()}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(htemp / "PROFT.DBF"));
}

// Parsing all of standard output as one document proves that nothing else was written there.
TEST_F(CliTest, JsonSummaryGoesAloneToStandardOutput) {
    const Result r = cli({"exportar", school, "--htemp", htemp.path().string(), "--json"});
    ASSERT_EQ(r.status, 0);
    const Json summary = Json::parse(r.out); // nothing else on standard output
    EXPECT_EQ(summary.at("direccion"), "exportar");
    EXPECT_EQ(summary.at("tablas"), Json::parse(R"({"ASIGNOMT": 2, "PROFT": 2, "AULAT": 1, "GRUPOST": 1,
                                                    "DIASHORAST": 1, "COUNTSES": 1, "ASIGT": 0})"));
    EXPECT_EQ(summary.at("codigosCambiados"), Json::parse(R"([
        {"tabla": "ASIGNOMT", "original": "MATEMATICAS1", "escrito": "MATEMATIS1"},
        {"tabla": "PROFT", "original": "P1", "escrito": "P11"},
        {"tabla": "AULAT", "original": "LABORATORIO1", "escrito": "LABORATOO1"}])"));
    EXPECT_EQ(
        summary.at("sinRegistro"),
        Json::parse(
            R"([{"tabla": "ASIGNOMT", "codigo": "MAT", "motivo": "su código corto «MAT» ya existe"}])"));
    EXPECT_EQ(summary.at("tutoresNoEncontrados"), Json::array({"1A: P9"}));
    EXPECT_EQ(summary.at("ensenanzasNoEncontradas"), Json::array({"1A: BAC"}));
    EXPECT_EQ(summary.at("departamentosNoEncontrados"), Json::array({"P1: D2"}));
    EXPECT_EQ(summary.at("materiasDeGrupoNoEncontradas"), Json::array());
    EXPECT_EQ(summary.at("materiasQueVuelvenConOtroCodigo"), Json::array());
    // The final message is kept on standard error so that it cannot break the JSON.
    EXPECT_NE(r.err.find("Proceso finalizado"), std::string::npos);
}

#ifndef _WIN32
// Bytes that are not UTF-8 in a file name: a POSIX system allows them, Windows names are UTF-16.
TEST_F(CliTest, JsonStaysValidForAPathThatIsNotUtf8) {
    // A directory name in Latin-1, as an older system leaves it: "año" with 0xF1.
    const std::filesystem::path dir = work / "a\xF1o";
    // The raw byte 0xF1 goes into the path unchanged. On POSIX the name is a byte string.
    std::filesystem::create_directory(dir);
    const std::string schoolThere = (dir / "centro.xml").string();
    writeText(schoolThere, kSchool);
    // The export creates the tables. Copying the reference solution in then lets "importar" run to
    // the end.
    ASSERT_EQ(cli({"exportar", schoolThere, "--htemp", htemp.path().string()}).status, 0);
    writeText(htemp / "SOLUC.DBF",
              readText(std::string(VINCULOR_REFERENCE_DIR) + "/dbase/soluc-level4/SOLUC.DBF"));

    // The result document is written beside the XML, named ResultadoHoravia followed by the XML's
    // name. In the JSON, the invalid byte becomes U+FFFD (EF BF BD in UTF-8), and the raw byte
    // must not appear anywhere in the output.
    const Result r = cli({"importar", schoolThere, "--htemp", htemp.path().string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json summary = Json::parse(r.out);
    EXPECT_EQ(summary["documento"].get<std::string>(),
              (work / "a\xEF\xBF\xBDo" / "ResultadoHoraviacentro.xml").string());
    EXPECT_EQ(r.out.find('\xF1'), std::string::npos) << r.out;
}
#endif

// No tables have been exported, so both commands fail with 1. Before failing, they remove a
// leftover ".vinculor-anterior-" directory and report it on standard error.
TEST_F(CliTest, WhatARunPutRightIsReportedAlsoWhenItThenFails) {
    // A solution but none of the export's tables: the import fails once it
    // has tidied the directory.
    writeText(htemp / "SOLUC.DBF",
              readText(std::string(VINCULOR_REFERENCE_DIR) + "/dbase/soluc-level4/SOLUC.DBF"));
    for (const char* command : {"importar", "horario"}) {
        // Created again on each pass, because the previous command removed it.
        std::filesystem::create_directory(htemp / ".vinculor-anterior-0123456789abcdef");
        const Result r = cli({command, school, "--htemp", htemp.path().string()});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_NE(r.err.find("Restos de ejecuciones interrumpidas borrados de «" + htemp.path().string() +
                             "»: .vinculor-anterior-0123456789abcdef."),
                  std::string::npos)
            << command << ": " << r.err;
        // The directory is really gone, not only reported as removed.
        EXPECT_FALSE(std::filesystem::exists(htemp / ".vinculor-anterior-0123456789abcdef")) << command;
    }
}

// Our own table is printed as CSV, and the reference level-4 solution as JSON and as text.
TEST_F(CliTest, TablaPrintsOurTablesAndTheOtherEnginesSolution) {
    ASSERT_EQ(cli({"exportar", school, "--htemp", htemp.path().string()}).status, 0);
    const Result csv = cli({"tabla", (htemp / "PROFT.DBF").string(), "--csv"});
    // CSV rows end in CRLF. NOMBRE is quoted because it contains a comma. P11 keeps D2 in DEPART,
    // since no department matches it, while P1 shows the name of D1.
    EXPECT_EQ(csv.status, 0) << csv.err;
    // NOMBRE is ", " + " " for teachers without names: read back without its trailing blanks.
    EXPECT_EQ(csv.out, "ABREV,NOMBRE,DEPART,EMAIL\r\nP1,\",\",Ciencias,\r\nP11,\",\",D2,\r\n");

    // The reference has 7 fields and 9 live records. One deleted record, with ASIG "BORRADO", must
    // be left out. "NÚÑEZ" shows that non-ASCII text is decoded into UTF-8 JSON.
    const std::string soluc = std::string(VINCULOR_REFERENCE_DIR) + "/dbase/soluc-level4/SOLUC.DBF";
    const Result json = cli({"tabla", soluc, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json table = Json::parse(json.out);
    EXPECT_EQ(table.at("tabla"), "SOLUC.DBF");
    EXPECT_EQ(table.at("nivel"), 4);
    ASSERT_EQ(table.at("campos").size(), 7u);
    EXPECT_EQ(table.at("campos").at(2),
              Json::parse(R"({"nombre": "DIA", "tipo": "N", "ancho": 2, "decimales": 0})"));
    ASSERT_EQ(table.at("registros").size(), 9u); // the deleted record left out
    bool nunez = false;
    for (const Json& record : table.at("registros")) {
        EXPECT_EQ(record.size(), 7u);
        EXPECT_NE(record.at("ASIG"), "BORRADO");
        nunez |= record.at("PROF") == "NÚÑEZ";
    }
    EXPECT_TRUE(nunez);

    // With neither --csv nor --json, the listing opens with a line giving level, field count and
    // record count.
    const Result text = cli({"tabla", soluc});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("SOLUC.DBF: nivel 4, 7 campos, 9 registros"), std::string::npos) << text.out;
}

// Where names differ only in letter case, the table shown is the one named.
TEST_F(CliTest, TablaShowsTheFileNamedAndNotAnotherOfTheSameNameInOtherCase) {
    // X.DBF gets the AULAT layout. If x.dbf then exists, the file system ignores letter case and
    // the test is skipped. Otherwise x.dbf gets the PROFT layout.
    ASSERT_EQ(cli({"exportar", school, "--htemp", htemp.path().string()}).status, 0);
    std::filesystem::copy_file(htemp / "AULAT.DBF", work / "X.DBF");
    if (std::filesystem::exists(work / "x.dbf")) {
        GTEST_SKIP() << "letter case is not told apart here";
    }
    std::filesystem::copy_file(htemp / "PROFT.DBF", work / "x.dbf");
    // rfind(prefix, 0) == 0 is a starts-with check: each name must show its own header.
    EXPECT_EQ(
        cli({"tabla", (work / "x.dbf").string(), "--csv"}).out.rfind("ABREV,NOMBRE,DEPART,EMAIL\r\n", 0), 0u);
    EXPECT_EQ(cli({"tabla", (work / "X.DBF").string(), "--csv"})
                  .out.rfind("ABREV,NOMBRE,EDIFICIO,MAXALUM,ABREV_GESTION\r\n", 0),
              0u);
}

// A table read with a field name twice (another tool made it, or it is
// damaged): every listing shows both values.
TEST_F(CliTest, TablaShowsEveryFieldOfATableThatRepeatsAName) {
    // Builds a one-record table with two different field names, then edits the file so that both
    // are named COD.
    Table table(work.path(), "REPE");
    table.create({{"COD", FieldType::Character, 4}, {"CODX", FieldType::Character, 4}});
    table.open();
    table.append();
    table.setText("COD", "uno");
    table.setText("CODX", "dos");
    table.post();
    table.close();
    std::string bytes = readText(work / "REPE.DBF");
    // Descriptors start at byte 68 and take 48 bytes each, so the second begins at 116. Its first
    // four bytes become "COD" and a zero byte, which turns CODX into COD.
    bytes.replace(68 + 48, 4, std::string("COD\0", 4)); // the second descriptor's name
    writeText(work / "REPE.DBF", bytes);
    const std::string file = (work / "REPE.DBF").string();

    // JSON keys must be unique, so the second COD appears as "COD (2)". CSV and text keep the
    // repeated name.
    const Result json = cli({"tabla", file, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json parsed = Json::parse(json.out);
    EXPECT_EQ(parsed.at("campos").at(1).at("nombre"), "COD");
    EXPECT_EQ(parsed.at("registros"), Json::parse(R"json([{"COD": "uno", "COD (2)": "dos"}])json"));
    EXPECT_EQ(cli({"tabla", file, "--csv"}).out, "COD,COD\r\nuno,dos\r\n");
    EXPECT_NE(cli({"tabla", file}).out.find("1: COD=uno COD=dos\n"), std::string::npos);
}

} // namespace
} // namespace vinculor::cli
