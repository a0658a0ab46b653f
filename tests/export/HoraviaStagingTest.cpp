/*
 * Tests HoraviaStaging, which gives a folder where new tables are written. Its commit puts the
 * named tables into the directory it was made for and removes the old tables it is told to drop.
 * Each test writes table files directly into staging.path(), optionally spoils them, and commits,
 * then compares the directory with what it held before. The staging object lives in an inner
 * block, so it is gone before the final comparison. The Windows-only test checks the path-length
 * bound that deepestPath gives against a directory just short of and just past it.
 */
#include "export/HoraviaStaging.h"

#include "base/Error.h"
#include "export/ExportContext.h"
#include "support/TableDump.h"
#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vinculor::exporting {
namespace {

namespace fs = std::filesystem;
using testing::snapshot;
using testing::TempDir;
using testing::writeText;

// New tables that cannot all be found where they were written are never put
// in place: the old ones stay, and nothing is put aside.
TEST(HoraviaStagingTest, ACommitThatCannotFindEveryNewTableChangesNothing) {
    // Each case removes some of what was written to the staging folder before the commit; a
    // capture-less lambda converts to the function pointer `spoil`.
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& staging);
        const char* message;
    };
    // The second case keeps PROFT.MDX but not PROFT.DBF. An index alone does not count as the
    // table, and the refusal still says that no table was changed.
    const Case cases[] = {
        {"a new table missing",
         [](const fs::path& staging) {
             fs::remove(staging / "PROFT.DBF");
             fs::remove(staging / "PROFT.MDX");
         },
         "No se encuentra la tabla nueva PROFT en «"},
        {"its index alone", [](const fs::path& staging) { fs::remove(staging / "PROFT.DBF"); },
         "no se ha cambiado ninguna tabla del directorio de Horavia"},
        {"the folder unreadable", [](const fs::path& staging) { fs::remove_all(staging); },
         "No se puede leer el directorio «"},
    };
    // htemp is made per case, so each case starts from the same two old tables.
    for (const Case& c : cases) {
        TempDir htemp;
        writeText(htemp / "PROFT.DBF", "old teachers");
        writeText(htemp / "AULAT.DBF", "old rooms");
        const auto before = snapshot(htemp.path());
        {
            HoraviaStaging staging(htemp.path(), {"PROFT", "AULAT"});
            writeText(staging.path() / "PROFT.DBF", "new teachers");
            writeText(staging.path() / "PROFT.MDX", "new index");
            writeText(staging.path() / "AULAT.DBF", "new rooms");
            c.spoil(staging.path());
            try {
                // The second argument lists tables to remove; it is empty here, so only the
                // replacement is at stake.
                staging.commit({"PROFT", "AULAT"}, {});
                ADD_FAILURE() << c.name;
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                    << c.name << ": " << e.what();
            }
        }
        // Compared after the block, once the staging object is gone, so nothing of the failed
        // commit is left in the directory.
        EXPECT_EQ(snapshot(htemp.path()), before) << c.name;
    }
}

TEST(HoraviaStagingTest, ACommitPutsEveryNewTableInPlaceWhateverItsLetterCase) {
    TempDir htemp;
    // The old teacher table is in lower case, and an index of ASIGT, a table this commit writes no
    // new version of, is present.
    writeText(htemp / "proft.dbf", "old teachers");
    writeText(htemp / "ASIGT.MDX", "an index no longer written");
    {
        HoraviaStaging staging(htemp.path(), {"PROFT", "AULAT"});
        writeText(staging.path() / "PROFT.DBF", "new teachers");
        writeText(staging.path() / "AULAT.DBF", "new rooms");
        // ASIGT is named for removal, so its index goes even though only the .MDX exists. The old
        // proft.dbf is replaced by PROFT.DBF rather than left beside it.
        staging.commit({"PROFT", "AULAT"}, {"ASIGT"});
    }
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(htemp.path())) {
        if (!e.path().filename().string().starts_with(".")) { // the old tables wait aside for a while
            names.push_back(e.path().filename().string());
        }
    }
    // Sorted because directory_iterator yields entries in no set order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"AULAT.DBF", "PROFT.DBF"}));
    EXPECT_EQ(testing::readText(htemp / "PROFT.DBF"), "new teachers");
}

#ifdef _WIN32
// Windows lists no folder whose path passes its limit: an export into a
// Horavia directory that leaves no room for its folder stops at once, saying
// how long a path may be, and makes nothing.
TEST(HoraviaStagingTest, AHoraviaDirectoryWithNoRoomForTheFolderIsRefusedBeforeAnythingIsMade) {
    TempDir base;
    const fs::path root = fs::absolute(base.path());
    // `inside` is how many characters the deepest path adds to the directory's own path. `most` is
    // the longest directory path for which that deepest path stays within 259 characters; for
    // example, if `inside` were 60, `most` would be 199.
    const std::size_t inside = HoraviaStaging::deepestPath(root, kExportTables) - root.native().size();
    const std::size_t most = 259 - inside;
    // Ensures `most` leaves room for a separator and at least one character of folder name.
    ASSERT_LT(root.native().size() + 1, most);
    for (const std::size_t size : {most, most + 1}) {
        // Subtracting one for the separator makes the new folder's absolute path exactly `size`
        // characters long.
        const fs::path dir = root / std::wstring(size - root.native().size() - 1, L'h');
        ASSERT_EQ(dir.native().size(), size);
        fs::create_directory(dir);
        std::string message;
        try {
            // At `most` the staging is made and its folder exists; one character more throws
            // before anything is created.
            HoraviaStaging staging(dir, kExportTables);
            EXPECT_TRUE(fs::is_directory(staging.path()));
        } catch (const Error& e) {
            message = e.what();
        }
        // This holds in both cases: the refused size makes nothing, and the accepted size's
        // staging is gone once the try block ends.
        EXPECT_TRUE(fs::is_empty(dir)) << size;
        if (size == most) {
            EXPECT_EQ(message, "") << size;
        } else {
            EXPECT_NE(
                message.find("es demasiado larga (" + std::to_string(size) + " caracteres) para exportar"),
                std::string::npos)
                << message;
            EXPECT_NE(message.find("con una ruta de " + std::to_string(most) + " caracteres como mucho"),
                      std::string::npos)
                << message;
        }
        // Removed so that the next, longer directory starts from a base holding nothing left over.
        fs::remove(dir);
    }
}
#endif

} // namespace
} // namespace vinculor::exporting
