/*
 * Reads the first sheet of an XLSX or ODS workbook, held in memory as bytes, into the same records
 * a CSV journal gives. workbookRecords opens the bytes as an Archive, picks the format by which
 * part exists, and hands that format's parts to readXml, which streams each part through expat
 * into an XmlReader subclass. The sheet readers place cells into SheetRows, which keeps the rows
 * and enforces the journal's limits on width, row count and text. Every failure, size limit
 * included, is thrown as a WorkbookProblem and comes back as a CsvProblem with its reason, never
 * as an exception.
 */
#include "workbook_file.h"

#include "handed_in_file.h"
#include "journal_rows.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace journal {
namespace {

// A workbook unpacks to more than its file; its parts together may unpack to this much.
constexpr std::size_t kLargestUnpacked = 4 * kLargestFile;
// The sheet's cells, repeats written out, may hold this much text.
constexpr std::size_t kLargestCellText = 2 * kLargestFile;

const std::string kNotWorkbook = "архив ZIP, но не книга XLSX или ODS";

// Thrown with the reason to report; workbookRecords turns it into a CsvProblem.
struct WorkbookProblem {
    std::string reason;
};

// The archive, closed however the reading ends.
class Archive {
public:
    // The buffer source is made with freep 0, so libzip never frees the caller's bytes, which must
    // outlive the Archive. Once zip_open_from_source succeeds the archive owns the source; only on
    // failure is it freed here.
    explicit Archive(std::string_view bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source) {
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (!m_zip)
                zip_source_free(source);
        }
        zip_error_fini(&error);
        if (!m_zip)
            throw WorkbookProblem{"повреждённый архив ZIP"};
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    // zip_discard closes without writing anything back, which is all a read-only archive needs.
    ~Archive() { zip_discard(m_zip); }

    // Flags 0 make the lookup an exact, case-sensitive match of the entry's name.
    bool has(const std::string& name) const { return zip_name_locate(m_zip, name.c_str(), 0) >= 0; }

    // Hands the entry's bytes to `take` a piece at a time, within what the workbook may unpack,
    // until it returns false.
    template <typename Take> void read(const std::string& name, Take take) {
        // m_unpacked is summed over every part read through this Archive, so the limit bounds the
        // workbook, sheet plus workbook.xml plus shared strings, and not each part alone.
        const zip_int64_t index = zip_name_locate(m_zip, name.c_str(), 0);
        if (index < 0)
            throw WorkbookProblem{"в книге нет части " + name};
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
            zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0), &zip_fclose);
        if (!file)
            throw WorkbookProblem{"часть " + name + " книги не читается"};
        char buffer[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
            if (got < 0)
                throw WorkbookProblem{"часть " + name + " книги повреждена"};
            // A read of zero bytes is the entry's end.
            if (got == 0)
                return;
            m_unpacked += static_cast<std::size_t>(got);
            if (m_unpacked > kLargestUnpacked)
                throw WorkbookProblem{"книга распаковывается больше чем в 256 МБ, это не журнал"};
            // A reader that returns false stops the entry early; the bytes it did not read are
            // never counted.
            if (!take(std::string_view(buffer, static_cast<std::size_t>(got))))
                return;
        }
    }

private:
    zip_t* m_zip = nullptr;
    std::size_t m_unpacked = 0;
};

// The part of an expanded name after its namespace: expat joins them with this separator.
constexpr char kNamespaceSeparator = '\x01';

// With a namespace-aware parser expat names an element "uri" + separator + "local"; the text after
// the last separator is kept, and a name without a namespace is returned whole.
std::string_view localName(const XML_Char* name) {
    const std::string_view full(name);
    const std::size_t separator = full.rfind(kNamespaceSeparator);
    return separator == std::string_view::npos ? full : full.substr(separator + 1);
}

// expat's attribute array alternates name and value and ends in a null name. Matching by local
// name ignores the prefix, so "r:id" on a sheet element matches "id"; the first match wins.
const XML_Char* attribute(const XML_Char** attributes, std::string_view name) {
    for (std::size_t i = 0; attributes[i]; i += 2)
        if (localName(attributes[i]) == name)
            return attributes[i + 1];
    return nullptr;
}

// What a part's XML is read into: its elements as they open and close, and its text.
class XmlReader {
public:
    virtual ~XmlReader() = default;
    virtual void start(std::string_view name, const XML_Char** attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
    // Set when what was read so far is enough, or too much: the reading stops.
    bool done = false;
    // The reason the reading failed, set by guarded; it is re-thrown once XML_Parse returns.
    std::string problem;
};

// Runs a handler of the reader; what it throws (too much text, no memory) stops the parse, since
// an exception must not cross expat's C frames. So does a reader that has read enough.
template <typename Handle> void guarded(void* data, Handle handle) {
    // data is the pair readXml puts on its stack, alive only while that call parses. Once the
    // reader is done or has failed, later callbacks do nothing.
    auto& [parser, reader] = *static_cast<std::pair<XML_Parser, XmlReader*>*>(data);
    if (reader->done || !reader->problem.empty())
        return;
    try {
        handle(*reader);
    } catch (const WorkbookProblem& problem) {
        reader->problem = problem.reason;
    } catch (const std::bad_alloc&) {
        reader->problem = "не хватает памяти";
    }
    if (reader->done || !reader->problem.empty())
        XML_StopParser(parser, XML_FALSE);
}

// Reads the archive's part as XML into the reader. A part with a document type declaration is
// refused: no workbook has one, and its entities are what an XML bomb is made of.
void readXml(Archive& archive, const std::string& name, XmlReader& reader) {
    // Namespace processing is on so that localName can strip the namespace from every name.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, kNamespaceSeparator), &XML_ParserFree);
    if (!parser)
        throw WorkbookProblem{"не хватает памяти"};
    XML_Parser p = parser.get();
    std::pair<XML_Parser, XmlReader*> data{p, &reader};
    XML_SetUserData(p, &data);
    XML_SetElementHandler(
        p,
        [](void* data, const XML_Char* element, const XML_Char** attributes) {
            guarded(data, [&](XmlReader& r) { r.start(localName(element), attributes); });
        },
        [](void* data, const XML_Char* element) {
            guarded(data, [&](XmlReader& r) { r.end(localName(element)); });
        });
    XML_SetCharacterDataHandler(p, [](void* data, const XML_Char* text, int length) {
        guarded(data, [&](XmlReader& r) {
            r.text(std::string_view(text, static_cast<std::size_t>(length)));
        });
    });
    // Throwing inside guarded records the reason and stops the parse, so nothing of the
    // declaration is processed.
    XML_SetStartDoctypeDeclHandler(
        p, [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
            guarded(data, [](XmlReader&) -> void {
                throw WorkbookProblem{"в книге объявление типа документа"};
            });
        });
    // Whether the reading is over: enough read, or why it cannot go on.
    const auto over = [&](XML_Status status) {
        // The problem and done are checked before the status: a parse stopped by guarded also
        // returns an error, and it must not be reported as "not XML".
        if (!reader.problem.empty())
            throw WorkbookProblem{reader.problem};
        if (reader.done)
            return true;
        if (status != XML_STATUS_OK)
            throw WorkbookProblem{"часть " + name + " книги — не XML"};
        return false;
    };
    // Once finished is true the callback returns false, so archive.read stops without unpacking
    // the rest of the part.
    bool finished = false;
    archive.read(name, [&](std::string_view piece) {
        if (!finished)
            finished = over(XML_Parse(p, piece.data(), static_cast<int>(piece.size()), XML_FALSE));
        return !finished;
    });
    // The final empty call with isFinal true lets expat report a document that stops before its
    // elements close; it is skipped when the reader already has enough.
    if (!finished)
        over(XML_Parse(p, "", 0, XML_TRUE));
}

// The sheet's rows as records, their cells placed by column, within the limits of a journal.
class SheetRows {
public:
    // line takes the sheet's own row number, so blank rows between kept rows still show in the
    // numbering.
    void startRow(std::size_t row) {
        m_record = {};
        m_record.line = row;
    }
    // Places a cell at the column (from 0), the same text in `repeats` columns in a row.
    void cell(std::size_t column, const std::string& text, std::size_t repeats = 1) {
        // Empty text places nothing, so a row of blank cells stays empty and endRow drops it.
        if (text.empty())
            return;
        for (std::size_t i = 0; i < repeats; ++i) {
            // A cell at or past kMostFields marks the whole row too wide; endRow still keeps that
            // row and then stops the reading.
            if (column + i >= kMostFields) {
                m_record.tooWide = true;
                return;
            }
            if (m_record.fields.size() <= column + i)
                m_record.fields.resize(column + i + 1);
            // Text is counted for each repeated copy: ten characters repeated three times add 30.
            addText(text.size());
            m_record.fields[column + i] = text;
        }
    }
    // Ends the row, kept `repeats` times when it holds anything; false when no more rows are
    // wanted.
    bool endRow(std::size_t repeats = 1) {
        // An empty row is not kept and reading goes on.
        if (m_record.fields.empty() && !m_record.tooWide)
            return true;
        // The check comes before each push, so at most kMostRows + 2 records are kept. Each
        // repeated copy gets the next line number and counts its text again.
        for (std::size_t i = 0; i < repeats && m_records.size() <= kMostRows + 1; ++i) {
            m_records.push_back(m_record);
            ++m_record.line;
            for (const std::string& field : m_record.fields)
                addText(field.size());
        }
        // False once kMostRows + 2 records exist or the row was too wide; the sheet readers then
        // set done.
        return m_records.size() <= kMostRows + 1 && !m_record.tooWide;
    }
    // Moves the records out; call it once, after the parse.
    std::vector<CsvRecord> take() { return std::move(m_records); }

private:
    void addText(std::size_t size) {
        m_text += size;
        if (m_text > kLargestCellText)
            throw WorkbookProblem{"в листе книги больше 128 МБ текста, это не журнал"};
    }

    CsvRecord m_record;
    std::vector<CsvRecord> m_records;
    std::size_t m_text = 0;
};

// Digits as a whole number no larger than `most`; `none` when they are not digits.
std::size_t wholeText(const char* text, std::size_t none, std::size_t most) {
    if (!text || !*text)
        return none;
    std::size_t number = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return none;
        number = std::min(most, number * 10 + static_cast<std::size_t>(*c - '0'));
    }
    return number;
}

std::size_t wholeAttribute(const XML_Char** attributes, std::string_view name, std::size_t none,
                           std::size_t most) {
    return wholeText(attribute(attributes, name), none, most);
}

// ---- .xlsx ----

// The first sheet's relationship id in the workbook.
class FirstSheetId : public XmlReader {
public:
    // Only the first sheet element is looked at; done is set even without an id, leaving value
    // empty so xlsxRecords falls back to sheet1.xml.
    void start(std::string_view name, const XML_Char** attributes) override {
        if (name != "sheet")
            return;
        if (const XML_Char* id = attribute(attributes, "id"))
            value = id;
        done = true;
    }
    void end(std::string_view) override {}
    std::string value;
};

// The target of a relationship by its id.
class RelationshipTarget : public XmlReader {
public:
    explicit RelationshipTarget(std::string id) : m_id(std::move(id)) {}
    void start(std::string_view name, const XML_Char** attributes) override {
        const XML_Char* id = attribute(attributes, "Id");
        const XML_Char* target = attribute(attributes, "Target");
        // The id must match exactly; the first matching relationship ends the reading.
        if (name == "Relationship" && id && target && m_id == id) {
            value = target;
            done = true;
        }
    }
    void end(std::string_view) override {}
    std::string value;

private:
    std::string m_id;
};

// The texts of the shared strings, rich runs joined, phonetic hints left out.
class SharedStrings : public XmlReader {
public:
    // Each si opens the next string, so a string's index is its position among the si elements,
    // the index a cell of type "s" gives. m_phonetic counts rPh depth, so t inside it is left out.
    void start(std::string_view name, const XML_Char**) override {
        if (name == "si")
            values.emplace_back();
        else if (name == "t")
            m_inText = m_phonetic == 0;
        else if (name == "rPh")
            ++m_phonetic;
    }
    void end(std::string_view name) override {
        if (name == "t")
            m_inText = false;
        else if (name == "rPh")
            --m_phonetic;
    }
    void text(std::string_view text) override {
        if (m_inText && !values.empty())
            values.back().append(text);
    }
    std::vector<std::string> values;

private:
    bool m_inText = false;
    int m_phonetic = 0;
};

// A cell reference's column from 0: "C5" → 2.
std::optional<std::size_t> referenceColumn(const XML_Char* reference) {
    // Only capital letters count, and the value saturates just past kMostFields so a long
    // reference cannot overflow and still lands out of range. "AB12": A gives 1, B gives 1·26 + 2
    // = 28, so the column is 27. A reference with no letters gives nullopt.
    if (!reference)
        return std::nullopt;
    std::size_t column = 0;
    const char* c = reference;
    for (; *c >= 'A' && *c <= 'Z'; ++c)
        column = std::min<std::size_t>(column * 26 + static_cast<std::size_t>(*c - 'A' + 1),
                                       kMostFields + 1);
    return column > 0 ? std::optional(column - 1) : std::nullopt;
}

class XlsxSheet : public XmlReader {
public:
    XlsxSheet(const std::vector<std::string>& shared, SheetRows& rows)
        : m_shared(shared), m_rows(rows) {}

    void start(std::string_view name, const XML_Char** attributes) override {
        if (name == "row") {
            // Rows come in order; a number that goes back is taken as the next row.
            m_row =
                std::max(wholeAttribute(attributes, "r", m_row + 1, kMostRows * 100), m_row + 1);
            m_column = 0;
            m_rows.startRow(m_row);
        } else if (name == "c") {
            // A cell without a usable reference takes the running column, which each closed cell
            // advances by one.
            m_column = referenceColumn(attribute(attributes, "r")).value_or(m_column);
            const XML_Char* type = attribute(attributes, "t");
            // A cell without t is numeric, the default in the format.
            m_type = type ? type : "n";
            m_value.clear();
        } else if (name == "v" || (name == "t" && m_type == "inlineStr")) {
            m_inValue = true;
        }
    }
    void end(std::string_view name) override {
        if (name == "v" || name == "t") {
            m_inValue = false;
        } else if (name == "c") {
            m_rows.cell(m_column, cellText());
            ++m_column;
        } else if (name == "row") {
            done = !m_rows.endRow();
        }
    }
    void text(std::string_view text) override {
        if (m_inValue)
            m_value.append(text);
    }

private:
    std::string cellText() const {
        if (m_type != "s")
            return m_value;
        // A value that is not digits gives SIZE_MAX, out of range, so the cell becomes empty text.
        const std::size_t index = wholeText(m_value.c_str(), SIZE_MAX, SIZE_MAX);
        return index < m_shared.size() ? m_shared[index] : std::string();
    }

    const std::vector<std::string>& m_shared;
    SheetRows& m_rows;
    std::size_t m_row = 0;
    std::size_t m_column = 0;
    std::string m_type;
    std::string m_value;
    bool m_inValue = false;
};

// The part a relationship's target names, from the workbook's folder.
std::string partOfTarget(const std::string& target) {
    if (target.starts_with("/"))
        return target.substr(1);
    return "xl/" + target;
}

// The order matters: the workbook gives the sheet's id, the relationships its part, and the shared
// strings must be read before the sheet whose cells index them.
std::vector<CsvRecord> xlsxRecords(Archive& archive) {
    FirstSheetId sheetId;
    readXml(archive, "xl/workbook.xml", sheetId);
    std::string sheet = "xl/worksheets/sheet1.xml";
    if (!sheetId.value.empty() && archive.has("xl/_rels/workbook.xml.rels")) {
        RelationshipTarget target(sheetId.value);
        readXml(archive, "xl/_rels/workbook.xml.rels", target);
        if (!target.value.empty())
            sheet = partOfTarget(target.value);
    }
    SharedStrings shared;
    if (archive.has("xl/sharedStrings.xml"))
        readXml(archive, "xl/sharedStrings.xml", shared);
    SheetRows rows;
    XlsxSheet reader(shared.values, rows);
    readXml(archive, sheet, reader);
    return rows.take();
}

// ---- .ods ----

class OdsSheet : public XmlReader {
public:
    explicit OdsSheet(SheetRows& rows) : m_rows(rows) {}

    void start(std::string_view name, const XML_Char** attributes) override {
        // Everything inside an annotation, nested ones included, is skipped; only annotation
        // elements change the depth, since the rest return early.
        if (m_annotation > 0 || name == "annotation") {
            m_annotation += name == "annotation";
            return;
        }
        // m_tables is the depth of table nesting: only rows and cells at depth 1 are read, so
        // nested tables are ignored.
        if (name == "table") {
            ++m_tables;
        } else if (m_tables != 1) {
            return;
        } else if (name == "table-row") {
            // The repeat count is capped so that endRow never loops past the rows a journal may
            // have; repeated empty rows are dropped there anyway.
            m_rowRepeats = wholeAttribute(attributes, "number-rows-repeated", 1, kMostRows + 2);
            m_column = 0;
            m_rows.startRow(m_row + 1);
        } else if (name == "table-cell" || name == "covered-table-cell") {
            m_columnRepeats =
                wholeAttribute(attributes, "number-columns-repeated", 1, kMostFields + 1);
            const XML_Char* type = attribute(attributes, "value-type");
            const XML_Char* value = attribute(attributes, "value");
            const bool number =
                type && (std::strcmp(type, "float") == 0 || std::strcmp(type, "percentage") == 0 ||
                         std::strcmp(type, "currency") == 0);
            // For a number, the cell's value attribute is used, not the text shown in the sheet.
            m_number = number && value ? std::optional<std::string>(value) : std::nullopt;
            m_text.clear();
            m_paragraphs = 0;
        } else if (name == "p") {
            // Paragraphs of one cell are joined by a newline.
            if (m_paragraphs++ > 0)
                m_text += '\n';
            m_inText = true;
        } else if (name == "s" && m_inText) {
            // A run of spaces is written as one element with its count, 1 when absent, capped at
            // 1000.
            m_text.append(wholeAttribute(attributes, "c", 1, 1000), ' ');
        } else if (name == "tab" && m_inText) {
            m_text += '\t';
        } else if (name == "line-break" && m_inText) {
            m_text += '\n';
        }
    }
    void end(std::string_view name) override {
        if (m_annotation > 0) {
            m_annotation -= name == "annotation";
            return;
        }
        if (name == "table") {
            // Closing the depth-1 table ends the reading, so only the first top-level table is
            // read.
            done = m_tables-- == 1;
        } else if (m_tables != 1) {
            return;
        } else if (name == "p") {
            m_inText = false;
        } else if (name == "table-cell" || name == "covered-table-cell") {
            // Covered cells of a merged range are placed like any other cell and take their own
            // columns.
            m_rows.cell(m_column, m_number.value_or(m_text), m_columnRepeats);
            // Capping the column keeps large repeat counts from overflowing; a cell past the limit
            // makes cell mark the row too wide.
            m_column = std::min(m_column + m_columnRepeats, kMostFields + 1);
        } else if (name == "table-row") {
            m_row += m_rowRepeats;
            done = !m_rows.endRow(m_rowRepeats);
        }
    }
    void text(std::string_view text) override {
        if (m_inText && m_annotation == 0)
            m_text.append(text);
    }

private:
    SheetRows& m_rows;
    int m_tables = 0;
    int m_annotation = 0;
    std::size_t m_row = 0;
    std::size_t m_rowRepeats = 1;
    std::size_t m_column = 0;
    std::size_t m_columnRepeats = 1;
    std::optional<std::string> m_number;
    std::string m_text;
    int m_paragraphs = 0;
    bool m_inText = false;
};

std::vector<CsvRecord> odsRecords(Archive& archive) {
    SheetRows rows;
    OdsSheet reader(rows);
    // An ODS keeps all its sheets in this one part.
    readXml(archive, "content.xml", reader);
    return rows.take();
}

} // namespace

// Checks for the four-byte signature that starts a ZIP local file header.
bool isZipArchive(std::string_view bytes) {
    return bytes.starts_with(std::string_view("PK\x03\x04", 4));
}

// XLSX is tried first; a ZIP holding neither part is refused. Running out of memory outside the
// parser's callbacks is caught here, and the Archive is closed before either result is returned.
std::variant<std::vector<CsvRecord>, CsvProblem> workbookRecords(std::string_view bytes) {
    try {
        Archive archive(bytes);
        if (archive.has("xl/workbook.xml"))
            return xlsxRecords(archive);
        if (archive.has("content.xml"))
            return odsRecords(archive);
        return CsvProblem{kNotWorkbook};
    } catch (const WorkbookProblem& problem) {
        return CsvProblem{problem.reason};
    } catch (const std::bad_alloc&) {
        return CsvProblem{"не хватает памяти"};
    }
}

} // namespace journal
