// Workbooks read as their first sheet holds them: cells placed by their references or repeats,
// numbers as stored, text as typed; and refused, with the reason, when they are no workbook, hide
// an XML bomb or would unpack past a journal's limits.
#include "fixture_file.h"
#include "journal_check/journal_rows.h"
#include "journal_check/workbook_file.h"
#include "stored_zip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

// Builds an XLSX package as a stored ZIP whose workbook lists two sheets. The first sheet, rId7,
// resolves through the relationships to the absolute target /xl/worksheets/first.xml, which holds
// sheetRows. worksheets/sheet1.xml is an empty worksheet that belongs to the second sheet. Rows
// come back only if the reader follows the first sheet's r:id to its part, not if it picks the
// part by file name or by order.
std::string xlsx(const std::string& sheetRows, const std::string& shared) {
    const std::string workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Журнал\" sheetId=\"1\" r:id=\"rId7\"/><sheet name=\"b\" sheetId=\"2\" "
        "r:id=\"rId8\"/></sheets></workbook>";
    // rId8 comes before rId7 and uses a relative target, while rId7 uses a target rooted at the
    // package, so both target forms have to resolve.
    const std::string relationships =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId8\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId7\" Target=\"/xl/worksheets/first.xml\"/></Relationships>";
    const std::string sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>" +
        sheetRows + "</sheetData></worksheet>";
    // shared holds the si items; the sheet's t="s" cells refer to them by their index from zero.
    const std::string strings =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + shared +
        "</sst>";
    return testzip::storedZip({{"xl/workbook.xml", workbook},
                               {"xl/_rels/workbook.xml.rels", relationships},
                               {"xl/sharedStrings.xml", strings},
                               {"xl/worksheets/sheet1.xml", "<worksheet/>"},
                               {"xl/worksheets/first.xml", sheet}});
}

// Builds an ODS package with two tables in content.xml. The first holds tableRows. The second
// always holds one string cell, so any text read from it shows that the reader went past an empty
// first table.
std::string ods(const std::string& tableRows) {
    return testzip::storedZip(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
         {"content.xml",
          "<office:document-content "
          "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
          "<office:spreadsheet><table:table table:name=\"Журнал\">" +
              tableRows +
              "</table:table><table:table table:name=\"b\"><table:table-row><table:table-cell "
              "office:value-type=\"string\"><text:p>второй лист</text:p></table:table-cell>"
              "</table:table-row></table:table></office:spreadsheet></office:body>"
              "</office:document-content>"}});
}

// Unwraps workbookRecords' variant. On a CsvProblem it records a non-fatal failure carrying the
// reason and returns no records, so the caller's size assertion fails instead of std::get
// throwing.
std::vector<journal::CsvRecord> recordsOf(const std::string& bytes) {
    auto read = journal::workbookRecords(bytes);
    if (const auto* problem = std::get_if<journal::CsvProblem>(&read)) {
        ADD_FAILURE() << problem->reason;
        return {};
    }
    return std::get<std::vector<journal::CsvRecord>>(read);
}

TEST(Workbooks, AreReadAsTheirFirstSheetHoldsThem) {
    // Shared and inline strings, rich runs joined and phonetic hints left out, numbers as stored,
    // a cell placed by its reference, a blank row skipped, and the row that comes after it.
    const auto xlsxRows = recordsOf(xlsx(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>594.1</v></c><c r=\"C2\" t=\"inlineStr\"><is><t>да</t></is>"
        "</c></row><row r=\"3\"/><row r=\"4\"><c><v>1.1748334571553208E+19</v></c>"
        "<c t=\"str\"><v>x</v></c></row>",
        "<si><t>№</t></si><si><r><t>Уста</t></r><r><t>новка</t></r><rPh><t>ы</t></rPh></si>"));
    // Four rows give three records because the empty row 3 is skipped.
    ASSERT_EQ(xlsxRows.size(), 3u);
    EXPECT_EQ(xlsxRows[0].fields, (Fields{"№", "Установка"}));
    // A2's number keeps its stored text, and C2 lands in the third field with an empty field for
    // the missing B2.
    EXPECT_EQ(xlsxRows[1].fields, (Fields{"594.1", "", "да"}));
    // Row 4's cells have no r attribute, so they fill columns A and B in order. The large number
    // keeps its stored exponent form.
    EXPECT_EQ(xlsxRows[2].fields, (Fields{"1.1748334571553208E+19", "x"}));
    // The line is 4, the row's own place in the sheet, not 3 for its place among the records.
    EXPECT_EQ(xlsxRows[2].line, 4u);

    // A number as its value, not as shown; spaces, tabs and paragraphs in text; repeats written
    // out; a comment left out; and the endless empty rows and columns a spreadsheet keeps.
    const auto odsRows = recordsOf(
        ods("<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"2.5\">"
            "<text:p>2,5</text:p></table:table-cell><table:table-cell "
            "table:number-columns-repeated=\"2\" office:value-type=\"string\"><text:p>a<text:s "
            "text:c=\"2\"/>b<text:tab/>c</text:p><text:p>d</text:p></table:table-cell>"
            "<table:table-cell><office:annotation><text:p>заметка</text:p></office:annotation>"
            "</table:table-cell><table:table-cell table:number-columns-repeated=\"16380\"/>"
            "</table:table-row><table:table-row table:number-rows-repeated=\"2\">"
            "<table:table-cell office:value-type=\"string\"><text:p>z</text:p></table:table-cell>"
            "</table:table-row><table:table-row table:number-rows-repeated=\"1048570\">"
            "<table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>"));
    // The 1048570 repeated empty rows yield nothing and do not count against the row limit refused
    // in the last test.
    ASSERT_EQ(odsRows.size(), 3u);
    // text:s c="2" gives two spaces and text:tab a tab, and the second paragraph joins after a
    // newline. The repeated cell appears twice. The annotation-only cell is empty and trailing, so
    // it goes with the 16380 empty columns.
    EXPECT_EQ(odsRows[0].fields, (Fields{"2.5", "a  b\tc\nd", "a  b\tc\nd"}));
    // number-rows-repeated="2" writes the z row out twice, as records 1 and 2.
    EXPECT_EQ(odsRows[1].fields, Fields{"z"});
    // The second copy keeps its own line, 3, not the line of the row that declared the repeat.
    EXPECT_EQ(odsRows[2].line, 3u);
}

// A spreadsheet stores «09:18:47» as the fraction of a day it is; the row reads it as the time.
TEST(Workbooks, GiveTimesOfDayAsTheJournalWritesThem) {
    // The CSV fixture is the reference: the workbook must give the same number of rows and, row by
    // row, the same time text.
    const auto workbook = journal::readJournal(fixture("lab-session.xlsx"));
    const auto saved = journal::readJournal(fixture("lab-session-saved.csv"));
    ASSERT_TRUE(std::holds_alternative<journal::JournalFile>(workbook));
    ASSERT_TRUE(std::holds_alternative<journal::JournalFile>(saved));
    const auto& rows = std::get<journal::JournalFile>(workbook).rows;
    const auto& savedRows = std::get<journal::JournalFile>(saved).rows;
    // Asserting equal sizes first lets the loop index both vectors with the same i.
    ASSERT_EQ(rows.size(), savedRows.size());
    EXPECT_EQ(rows.front().time, "09:18:47");
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].time, savedRows[i].time) << "row " << i;
}

TEST(Workbooks, ThatCannotBeReadAreRefusedWithTheReason) {
    // Two nested entities inside a DOCTYPE. The expected reason names the document type
    // declaration, so the refusal comes from the declaration, not from a size limit.
    const std::string bomb =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
        "\"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]><a>&lol2;</a>";
    // One text cell repeated 5000 times. The repeat count alone makes the row wider than the
    // 1000-field limit.
    const std::string wideRow = "<table:table-row><table:table-cell "
                                "table:number-columns-repeated=\"5000\" "
                                "office:value-type=\"string\"><text:p>x</text:p>"
                                "</table:table-cell></table:table-row>";
    // 200000 copies of a row that carries text. Unlike the empty repeats in the first test, these
    // count against the 100000-row limit.
    const std::string manyRows = "<table:table-row table:number-rows-repeated=\"200000\">"
                                 "<table:table-cell office:value-type=\"string\"><text:p>x"
                                 "</text:p></table:table-cell></table:table-row>";
    // Each case's name goes to SCOPED_TRACE. Its reason only has to appear somewhere in the
    // refusal's text. The empty-first-sheet case expects «файл пуст», although the second table
    // holds text.
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"a ZIP archive of something else", testzip::storedZip({{"readme.txt", "hello"}}),
         "архив ZIP, но не книга XLSX или ODS; журналы читаются из файлов CSV, XLSX и ODS"},
        {"a cut archive", testzip::storedZip({{"content.xml", "<a/>"}}).substr(0, 30),
         "повреждённый архив ZIP"},
        {"an XML bomb", testzip::storedZip({{"content.xml", bomb}}),
         "в книге объявление типа документа"},
        {"no XML", testzip::storedZip({{"content.xml", "<a><b></a>"}}),
         "часть content.xml книги — не XML"},
        {"an empty first sheet: the second is not read", ods(""), "файл пуст"},
        {"a row wider than a journal's", ods(wideRow), "больше 1000 полей"},
        {"more rows than a session makes",
         ods("<table:table-row><table:table-cell "
             "office:value-type=\"string\"><text:p>Установка"
             "</text:p></table:table-cell><table:table-cell "
             "office:value-type=\"string\"><text:p>Начальное "
             "значение</text:p></table:table-cell>"
             "</table:table-row>" +
             manyRows),
         "в файле больше 100000 строк"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // readJournal, not workbookRecords, is called here, so the refusal must arrive as a
        // FileProblem. The cut archive keeps only the first 30 bytes of the ZIP.
        const auto read = journal::readJournal(c.bytes);
        ASSERT_TRUE(std::holds_alternative<journal::FileProblem>(read));
        EXPECT_NE(std::get<journal::FileProblem>(read).reason.find(c.reason), std::string::npos)
            << std::get<journal::FileProblem>(read).reason;
    }
}

} // namespace
