/*
 * Runs the "horario" command end to end through runCli against files the fixture prepares, then
 * checks its exit status, its printed text and the files it writes or leaves behind. Each test
 * seeds a SOLUC table with writeSoluc and sometimes a result or stray file, runs the command once
 * or more, and inspects the HTML page at timetableFile(). Exit status 0 means success, 2 means
 * missing input and 1 means a file that was rejected or could not be written.
 */
#include "TimetableFixture.h"
#include "support/RunCli.h"

#include <sstream>

namespace vinculor::testing {
namespace {

namespace fs = std::filesystem;

class TimetableCommandTest : public TimetableFixture {
protected:
    // Replaces the streams' contents with this call's output, so checks after a second run see
    // only that run's text.
    int run(std::vector<std::string> args) {
        const CliResult r = runCli(std::move(args));
        out.str(r.out);
        err.str(r.err);
        return r.status;
    }
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(TimetableCommandTest, WritesTheDocumentAgainAndLeavesTheResultAlone) {
    // Both rows name teacher P1 with the same first four fields but different groups and last
    // fields; the JSON run below reports this as one profesoresEnDosSitios.
    writeSoluc({{"MAT", "CCM", "1", "1", "G1", "P1", "A1"}, {"MAT", "CCM", "1", "1", "G2", "P1", "A2"}});
    // Pre-writing the result file lets the next check prove the command leaves it byte for byte.
    writeText(resultFile(), "<Centro/>\n");

    ASSERT_EQ(run({"horario", schoolFile().string(), "--htemp", htemp.path().string()}), 0) << err.str();
    EXPECT_EQ(readText(resultFile()), "<Centro/>\n");
    const std::string html = readText(timetableFile());
    EXPECT_NE(html.find("<h2>Profesor: Ana García Núñez <span class=\"code\">(P1)</span></h2>"),
              std::string::npos);
    EXPECT_NE(out.str().find("Horario: " + timetableFile().string()), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("0 grupos, 1 profesores y 0 aulas"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Archivo XML: " + schoolFile().string() +
                             "\nDirectorio de Horavia: " + htemp.path().string() + "\n"),
              std::string::npos)
        << out.str();

    // The same inputs run again with --json must give the same counts in JSON form.
    ASSERT_EQ(run({"horario", schoolFile().string(), "--htemp", htemp.path().string(), "--json"}), 0);
    EXPECT_NE(out.str().find("\"direccion\": \"horario\""), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"profesoresEnDosSitios\": 1"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"documento\": \"\""), std::string::npos) << out.str();
}

// What an interrupted write of the document left beside it goes, as an
// import would take it away; the result's leftovers are the import's.
TEST_F(TimetableCommandTest, TakesAwayWhatAnInterruptedDocumentLeft) {
    writeSoluc({{"MAT", "CCM", "1", "1", "G1", "P1", "A1"}});
    // Temporary files are named "." plus the target's file name plus ".vinculor-<hex>.tmp"; only
    // the page's one is removed, while the result file's one must survive.
    const fs::path leftover = work / ".HorarioHoraviacentro.html.vinculor-0123456789abcdef.tmp";
    const fs::path results = work / ".ResultadoHoraviacentro.xml.vinculor-0123456789abcdef.tmp";
    writeText(leftover, "<html>a medias");
    writeText(results, "<Centro>a medias");

    ASSERT_EQ(run({"horario", schoolFile().string(), "--htemp", htemp.path().string()}), 0) << err.str();
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(results));
    EXPECT_NE(out.str().find("Archivo temporal de una importación interrumpida borrado: «" +
                             leftover.string() + "»."),
              std::string::npos)
        << out.str();
}

TEST_F(TimetableCommandTest, MissingInputAndBadFilesEndInTheirMessage) {
    // No SOLUC yet.
    EXPECT_EQ(run({"horario", schoolFile().string(), "--htemp", htemp.path().string()}), 2);
    EXPECT_NE(out.str().find("No existe archivo XML o Solución.\nFalta la solución de Horavia «" +
                             (htemp / "SOLUC.DBF").string() + "»"),
              std::string::npos)
        << out.str();
    EXPECT_FALSE(fs::exists(timetableFile()));

    // An empty SOLUC is present, so the failure comes only from the XML's root element.
    writeSoluc({});
    writeText(work / "otro.xml", "<Otro/>");
    EXPECT_EQ(run({"horario", (work / "otro.xml").string(), "--htemp", htemp.path().string()}), 1);
    EXPECT_NE(err.str().find("su elemento raíz es «Otro» y no «Centro»"), std::string::npos) << err.str();
    // The page name is "HorarioHoravia" plus the input's stem plus ".html"; no page may appear for
    // a rejected input.
    EXPECT_FALSE(fs::exists(work / "HorarioHoraviaotro.html"));
    // An import's result names no one: its page would show codes alone.
    writeText(work / "ResultadoHoravia.xml",
              "<Centro Codigo=\"1\" Nombre=\"IES\" CursoEscolar=\"2026/2027\" Version=\"3.2\"><horario>"
              "<actividad tipo=\"CCM\" codigoProfesor=\"P1\" codigoGrupo=\"G1\" codigoMateria=\"MAT\" "
              "dia=\"L\" HoraInicio=\"08:00\" HoraFin=\"08:55\" /></horario></Centro>");
    EXPECT_EQ(run({"horario", (work / "ResultadoHoravia.xml").string(), "--htemp", htemp.path().string()}),
              1);
    EXPECT_NE(err.str().find("parece el resultado de una importación"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(work / "HorarioHoraviaResultadoHoravia.html"));

    // A document in the way keeps the earlier one's place: the command fails, naming it.
    fs::create_directory(timetableFile());
    EXPECT_EQ(run({"horario", schoolFile().string(), "--htemp", htemp.path().string()}), 1);
    EXPECT_NE(err.str().find("HorarioHoraviacentro.html"), std::string::npos) << err.str();
    EXPECT_TRUE(fs::is_directory(timetableFile()));
}

} // namespace
} // namespace vinculor::testing
