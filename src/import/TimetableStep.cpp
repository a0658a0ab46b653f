/*
 * Builds and saves the timetable document that lies beside the school's file, either as the last
 * step of an import or as a run of its own. checkAndSave takes a filled timetable and the school's
 * names, checks them, writes the document and puts the check's counts in the summary.
 * writeTimetable wraps it so that a failure becomes a line of the report and its partial file
 * goes. runTimetable locks the timetabling directory, puts right interrupted runs, fills the
 * timetable from the tables and then calls checkAndSave with no such wrapping.
 */
#include "import/TimetableStep.h"

#include "base/Error.h"
#include "base/Memory.h"
#include "files/DirectoryLock.h"
#include "files/FileLookup.h"
#include "files/FileSystem.h"
#include "import/ActivityPasses.h"
#include "import/ExportTimestamp.h"
#include "import/SchoolFile.h"
#include "run/HoraviaRecovery.h"
#include "timetable/ShownNames.h"
#include "timetable/TimetableCheck.h"
#include "timetable/TimetableFile.h"

#include <ctime>

namespace vinculor::importing {

namespace {

// Checks the timetable and writes its document; a failure throws.
void checkAndSave(const std::filesystem::path& path, timetable::Timetable& timetable,
                  timetable::SchoolNames& names, const std::string& runDate, RunSummary& summary) {
    // What the document shows of the school's names is escaped while the
    // timetable's entries still wait aside; then those names go, before
    // the entries come back.
    const timetable::ShownNames shown(timetable, names);
    names.forgetNames();
    timetable.index();
    const timetable::TimetableCheck check = timetable::TimetableCheck::of(timetable, names);
    names.forgetPlan(); // the check keeps what it shows of it; the grids need room
    // The check keeps one clash count per axis; the cast turns each Axis into its index in that
    // array.
    summary.groupClashes = check.clashCount[static_cast<std::size_t>(timetable::Axis::Group)];
    summary.teacherClashes = check.clashCount[static_cast<std::size_t>(timetable::Axis::Teacher)];
    summary.roomClashes = check.clashCount[static_cast<std::size_t>(timetable::Axis::Room)];
    summary.hoursDiffering = check.hoursCount;
    timetable::saveTimetableDocument(path, timetable, check, shown, names, runDate);
    summary.timetableFile = files::toUtf8(path);
}

} // namespace

void writeTimetable(const std::filesystem::path& schoolFile, timetable::Timetable& timetable,
                    timetable::SchoolNames& names, const std::string& runDate, RunSummary& summary) {
    const std::filesystem::path path = timetable::timetableFileFor(schoolFile);
    // Only Error is caught here: the import's result is already in place, so a timetable failure
    // becomes a line of the summary and its half-written document is removed.
    try {
        checkAndSave(path, timetable, names, runDate, summary);
    } catch (const Error& e) {
        summary.timetableError = e.what();
        files::removeFileQuietly(path);
    }
}

// Each stale temporary removed beside the document is appended to the recovered list, after what
// recoverHoraviaDirectory reported, so the report shows both.
void removeInterruptedWrites(const std::filesystem::path& document, RunSummary& summary) {
    for (const std::filesystem::path& leftover : files::removeStaleTemporaries(document)) {
        summary.recovered.push_back("Archivo temporal de una importación interrumpida borrado: «" +
                                    files::toUtf8(leftover) + "».");
    }
}

RunOutcome runTimetable(const std::filesystem::path& schoolFile, const std::filesystem::path& horaviaDir,
                        RunSummary& summary) {
    releaseLargeBlocksWhenFreed();
    // Reset first, so that nothing of an earlier run shows in this one's report.
    summary = RunSummary{};
    summary.direction = "horario";
    // A missing input returns before the lock is taken or any file is touched, leaving the summary
    // with only its direction.
    if (!files::isRegularFile(schoolFile) || !files::findCaseInsensitive(horaviaDir, "SOLUC.DBF")) {
        return RunOutcome::InputMissing;
    }
    summary.inputFile = files::toUtf8(schoolFile);
    summary.horaviaDir = files::toUtf8(horaviaDir);

    // Held until return, over the recovery, the passes and the save.
    DirectoryLock lock(horaviaDir);
    summary.recovered = recoverHoraviaDirectory(horaviaDir); // never half of two sets of tables
    removeInterruptedWrites(timetable::timetableFileFor(schoolFile), summary);
    TableComponents c;
    c.bindAll(horaviaDir);
    // Closes the tables however the function leaves, also when one of the opens below throws
    // partway.
    struct Closer {
        TableComponents& c;
        ~Closer() { c.closeAllQuietly(); }
    } closer{c};
    // wwTableAsig, which runImport also opens, is left out here.
    for (Table* table : {&c.wwTableSoluc, &c.wwTableGrupos, &c.wwTableProfesor, &c.wwTableAulas,
                         &c.wwTableNomAsg, &c.wwTableTramos}) {
        table->open();
    }

    // Version, which the import carries to its output, is not asked for.
    const XmlFamilies doc = readSchoolFile(schoolFile, {"Codigo", "Nombre", "CursoEscolar"});
    timetable::Timetable timetable(timetable::timetableFileFor(schoolFile));
    ActivityTables tables{c.wwTableSoluc, c.wwTableGrupos, c.wwTableProfesor,
                          c.wwTableAulas, c.wwTableNomAsg, c.wwTableTramos};
    {
        // A null stream where runImport passes its XmlChildStream, and the timetable document's
        // own path where the import passes its output.
        ActivityPasses passes(tables, nullptr, summary, timetable, timetable::timetableFileFor(schoolFile));
        passes.lessons();
        passes.tasks();
    }
    // Read after the passes, whose walks over SOLUC produce these counts.
    summary.solucRecords = c.wwTableSoluc.recordCount();
    summary.solucUnread = c.wwTableSoluc.uncountedRecords();
    // The tables are closed here, before the names are read and the document saved; Closer calls
    // closeAllQuietly once more at return.
    c.closeAllQuietly();
    timetable::SchoolNames names = timetable::SchoolNames::read(doc); // once the tables are closed

    // A failure here keeps the earlier document.
    checkAndSave(timetable::timetableFileFor(schoolFile), timetable, names,
                 exportTimestamp(std::time(nullptr)), summary);
    return RunOutcome::Completed;
}

} // namespace vinculor::importing
