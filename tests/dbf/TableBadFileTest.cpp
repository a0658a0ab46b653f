// Damaged files and files that are not tables: a clear error naming the
// table, and never a read outside the file (this suite also runs under
// AddressSanitizer and UndefinedBehaviorSanitizer).
#include "base/Error.h"
#include "dbf/MdxIndex.h"
#include "dbf/Table.h"
#include "files/FileSystem.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace vinculor {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::TempDir;
using testing::writeText;

// Reference dBase tables and indexes read by every test in this file.
const fs::path kReference = fs::path(VINCULOR_REFERENCE_DIR) / "dbase";

// COUNTSES.DBF: 7 records of 15 bytes after a 165-byte header; fields
// DURACION C10 (descriptor at 68) and NSES I (descriptor at 116), terminator at 164.
std::string countses() {
    // Read again on each call, so each case damages its own fresh copy.
    return readText(kReference / "COUNTSES.DBF");
}

// Takes s by value and overwrites bytes.size() bytes at at, without changing the length. at plus
// the replacement length must fit within s.
std::string with(std::string s, std::size_t at, std::string_view bytes) {
    s.replace(at, bytes.size(), bytes);
    return s;
}

// One damaged file: a description, a builder for its bytes, and the end of the message it must
// produce.
struct BadFile {
    const char* what;
    std::function<std::string()> bytes;
    // Only the part after "está dañada: " is compared, because the start of the message names the
    // table's path.
    const char* cause; // the end of the message
};

// Lets gtest print a case by its description instead of trying to print the function.
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.what;
}

class TableBadFiles : public ::testing::TestWithParam<BadFile> {};

// If open succeeds, message keeps "(no error)", so the equality check fails with a readable value.
TEST_P(TableBadFiles, GiveAClearErrorNamingTheTable) {
    const BadFile& c = GetParam();
    TempDir dir;
    writeText(dir / "COUNTSES.DBF", c.bytes());
    Table table(dir.path(), "COUNTSES");
    std::string message = "(no error)";
    try {
        table.open();
    } catch (const Error& e) {
        message = e.what();
    }
    EXPECT_EQ(message,
              "La tabla COUNTSES («" + files::toUtf8(dir / "COUNTSES.DBF") + "») está dañada: " + c.cause);
    EXPECT_FALSE(table.isOpen());
    // The failed open holds nothing: the file can be replaced at once.
    EXPECT_NO_THROW(table.create({{"A", FieldType::Integer, 0}}));
}

// Numbers in the messages: COUNTSES is 165 + 7 × 15 + 1 end-of-file byte = 271 bytes. Bytes 8–9
// give the header length: 0x7FFF = 32767, 0x0010 = 16, and 0x008C = 140, which ends before the
// terminator at 164. Bytes 4–7 give the record count. Bytes 10–11 give the record length: 11 is
// less than 1 + 10 + 4 = 15. Offset 116 + 32 is NSES's type byte and 116 + 33 its width. A 0x0D at
// 68 ends the field list before the first field.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableBadFiles,
    ::testing::Values(
        BadFile{"zero-length file", [] { return std::string(); }, "el archivo está vacío."},
        BadFile{"truncated in the fixed header", [] { return countses().substr(0, 20); },
                "el archivo es demasiado corto para ser una tabla dBase."},
        BadFile{"level-7 header cut short", [] { return countses().substr(0, 50); },
                "la cabecera está incompleta."},
        BadFile{"not a table",
                [] { return std::string("Esto no es una tabla, sino un texto cualquiera.\n"); },
                "no es una tabla dBase (byte de versión 0x45 desconocido)."},
        BadFile{"unknown version byte", [] { return with(countses(), 0, "\x07"); },
                "no es una tabla dBase (byte de versión 0x07 desconocido)."},
        BadFile{"header length past the file", [] { return with(countses(), 8, "\xFF\x7F"); },
                "la cabecera (32767 bytes) es más larga que el archivo (271 bytes)."},
        BadFile{"header length too short", [] { return with(countses(), 8, std::string("\x10\0", 2)); },
                "la longitud de la cabecera (16) es demasiado corta."},
        BadFile{"record count larger than the file",
                [] { return with(countses(), 4, std::string("\x08\0\0\0", 4)); },
                "la cabecera indica 8 registros y el archivo solo contiene 7."},
        BadFile{"record count that would wrap around", [] { return with(countses(), 4, "\xFF\xFF\xFF\xFF"); },
                "la cabecera indica 4294967295 registros y el archivo solo contiene 7."},
        BadFile{"no terminator after the descriptors", [] { return with(countses(), 164, "X"); },
                "la lista de campos no termina dentro de la cabecera."},
        BadFile{"descriptors running past the header length",
                [] { return with(countses(), 8, std::string("\x8C\0", 2)); },
                "la lista de campos no termina dentro de la cabecera."},
        BadFile{"fields longer than the record",
                [] { return with(countses(), 10, std::string("\x0B\0", 2)); },
                "los campos no caben en la longitud de registro (11)."},
        BadFile{"zero record length", [] { return with(countses(), 10, std::string("\0\0", 2)); },
                "la longitud de registro es cero."},
        BadFile{"unknown field type", [] { return with(countses(), 116 + 32, "Z"); },
                "el campo NSES es de un tipo desconocido (0x5A)."},
        BadFile{"integer field of the wrong width", [] { return with(countses(), 116 + 33, "\x02"); },
                "el campo NSES tiene una anchura imposible (2)."},
        BadFile{"field without a name", [] { return with(countses(), 68, std::string(1, '\0')); },
                "un campo no tiene nombre."},
        BadFile{"no fields at all", [] { return with(countses(), 68, "\x0D"); },
                "la tabla no tiene campos."}),
    [](const auto& info) {
        // Builds a gtest test name from the description. Names may only contain letters, digits
        // and underscores, so "zero-length file" becomes "zero_length_file".
        std::string name = info.param.what;
        for (char& ch : name) {
            // The cast avoids passing a negative char to isalnum.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// Headers as other programs write them.
TEST(TableOtherWriters, AFieldListEndedByALineFeedReadsAsTheSameTable) {
    // The only change is 0x0A instead of the usual terminator at 164. The table must read exactly
    // like the original.
    TempDir dir;
    writeText(dir / "COUNTSES.DBF", countses());
    writeText(dir / "LF.DBF", with(countses(), 164, "\x0A"));
    Table original(dir.path(), "COUNTSES");
    Table lineFeed(dir.path(), "LF");
    original.open();
    lineFeed.open();
    ASSERT_EQ(lineFeed.fields().size(), 2u);
    ASSERT_EQ(lineFeed.recordCount(), 7u);
    // The loop stops on the original's end. The equal record count checked above keeps lineFeed in
    // step with it.
    for (original.first(), lineFeed.first(); !original.eof(); original.next(), lineFeed.next()) {
        EXPECT_EQ(lineFeed.getText("DURACION"), original.getText("DURACION"));
        EXPECT_EQ(lineFeed.getInt("NSES"), original.getInt("NSES"));
    }
}

// A writer that stopped before it updated the count leaves whole records
// after the counted ones: the count is what the table holds, and the rest is
// told apart from an end-of-file mark or a piece of a record.
TEST(TableOtherWriters, RecordsBeyondTheCountAreNotReadButCounted) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t records;
        std::size_t uncounted;
    };
    // noMark drops the final byte, which is the end-of-file mark.
    const std::string whole = countses(); // 7 records and the end-of-file mark
    const std::string noMark = whole.substr(0, whole.size() - 1);
    // Trailing bytes shorter than a record, and 15 'x' bytes, must not count as uncounted records.
    // Lowering the count to 5 or to 0 leaves 2 or 7 whole records after the counted ones.
    const Case cases[] = {
        {"as written", whole, 7, 0},
        {"without the end-of-file mark", noMark, 7, 0},
        {"a piece of an eighth record", noMark + std::string(14, ' '), 7, 0},
        {"other bytes the size of a record", noMark + std::string(15, 'x'), 7, 0},
        {"two records not counted", with(whole, 4, std::string("\x05\0\0\0", 4)), 5, 2},
        {"two records not counted, no mark", with(noMark, 4, std::string("\x05\0\0\0", 4)), 5, 2},
        {"none counted", with(whole, 4, std::string(4, '\0')), 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeText(dir / "COUNTSES.DBF", c.bytes);
        Table table(dir.path(), "COUNTSES");
        table.open();
        EXPECT_EQ(table.recordCount(), c.records);
        EXPECT_EQ(table.uncountedRecords(), c.uncounted);
        std::size_t walked = 0;
        // Walking the table visits exactly the counted records, never the uncounted ones.
        for (table.first(); !table.eof(); table.next()) {
            ++walked;
        }
        EXPECT_EQ(walked, c.records);
    }
}

// Version bytes 0x30, 0x31 and 0x32 are refused with a message naming the format. ADD_FAILURE
// catches an open that succeeds.
TEST(TableOtherWriters, AVisualFoxProTableIsRefusedByTheNameOfItsFormat) {
    TempDir dir;
    for (const char version : {'\x30', '\x31', '\x32'}) {
        writeText(dir / "VFP.DBF", with(countses(), 0, std::string(1, version)));
        Table table(dir.path(), "VFP");
        try {
            table.open();
            ADD_FAILURE() << "abierta";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("La tabla VFP («" + files::toUtf8(dir / "VFP.DBF") +
                                                 "») es una tabla de Visual FoxPro"),
                      std::string::npos)
                << e.what();
        }
    }
}

// Random damage to real tables and indexes: every outcome is a table that
// reads or an Error, never a crash or an out-of-bounds read.
TEST(TableBadFiles, RandomDamageNeverCrashes) {
    // A fixed seed makes every run damage the same bytes, so a failure can be reproduced.
    std::mt19937 random(20261210);
    const std::string sources[] = {readText(kReference / "COUNTSES.DBF"), readText(kReference / "AULAT.DBF"),
                                   readText(kReference / "soluc-level4" / "SOLUC.DBF"),
                                   readText(kReference / "XFLOATO.DBF")};
    const std::string mdx = readText(kReference / "XKEYTEST.MDX");
    TempDir dir;
    int opened = 0;
    // The 400 rounds cycle through the four sources in turn. Each round changes 1 to 4 bytes.
    for (int round = 0; round < 400; ++round) {
        std::string bytes = sources[round % 4];
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Every third round keeps the damage within the first 200 bytes (or the whole file, if
            // shorter), so header parsing is hit more often.
            const std::size_t at =
                random() % (round % 3 == 0 ? std::min<std::size_t>(bytes.size(), 200) : bytes.size());
            bytes[at] = static_cast<char>(random() % 256);
        }
        // Every seventh round also cuts the file to a random length shorter than it was.
        if (round % 7 == 0) {
            bytes.resize(random() % bytes.size());
        }
        writeText(dir / "T.DBF", bytes);
        Table table(dir.path(), "T");
        // A table that opens is read in full: each field as text and as a number. getDouble may
        // reject non-numeric text with an Error, which is allowed.
        try {
            table.open();
            ++opened;
            for (table.first(); !table.eof(); table.next()) {
                for (const FieldInfo& f : table.fields()) {
                    (void)table.getText(f.name);
                    try {
                        (void)table.getDouble(f.name);
                    } catch (const Error&) {
                    }
                }
            }
            table.discard();
        } catch (const Error& e) {
            // A refused file must still name the table in its message.
            EXPECT_NE(std::string(e.what()).find("La tabla T"), std::string::npos) << e.what();
        }

        // The index is damaged only from byte 2048 on. Every fifth round, one of bytes 544–547 is
        // changed as well.
        std::string index = mdx;
        for (int i = 0; i < changes; ++i) {
            index[2048 + random() % (index.size() - 2048)] = static_cast<char>(random() % 256);
        }
        if (round % 5 == 0) {
            index[544 + random() % 4] = static_cast<char>(random() % 256);
        }
        // Either index read may throw Error. Any other exception, or a crash, fails the test.
        try {
            (void)MdxIndex::walk(index);
            (void)MdxIndex::readRebuildableTag(index);
        } catch (const Error&) {
        }
    }
    // At least one damaged table opened, so the reading code was exercised and not only the open
    // checks.
    EXPECT_GT(opened, 0);
}

} // namespace
} // namespace vinculor
