/*
 * Adds an incremental update to a PDF. It reads /Size, /Info and /Root from the last trailer,
 * takes the old xref offset after startxref, and copies the old Info dictionary with the new
 * entries appended. That dictionary is written as a new revision of the same object, followed by a
 * one-entry xref section and a trailer whose /Prev names the old xref. If any of these parts is
 * not found, the PDF is returned unchanged.
 */
#include "pdf_info.h"

#include <QRegularExpression>

namespace {

// A text string as PDF writes any text: UTF-16BE with its byte-order mark, in hexadecimal.
QByteArray textString(const QString& text) {
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : text) {
        // Each UTF-16 code unit is written high byte first. Characters outside the BMP already
        // arrive from QString as two surrogate units.
        utf16.append(static_cast<char>(c.unicode() >> 8));
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

// The number that follows the name in the last trailer: /Size 64, /Info 1 0 R.
qsizetype trailerNumber(const QByteArray& trailer, const char* name) {
    const QRegularExpression pattern(QStringLiteral("/%1\\s+(\\d+)").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(trailer));
    // Returns -1 when the name is absent from the trailer, and the caller then leaves the PDF as
    // it is.
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

QByteArray withDocumentInfo(const QByteArray& pdf,
                            const std::vector<std::pair<QByteArray, QString>>& entries) {
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startxrefAt < trailerAt)
        return pdf;
    const QByteArray trailer = pdf.mid(trailerAt, startxrefAt - trailerAt);
    const qsizetype size = trailerNumber(trailer, "Size");
    const qsizetype info = trailerNumber(trailer, "Info");
    const qsizetype root = trailerNumber(trailer, "Root");
    // "startxref" is nine bytes long. The first line after it is the old xref's offset, which is
    // copied verbatim into /Prev.
    const QByteArray previous = pdf.mid(startxrefAt + 9).trimmed().split('\n').value(0).trimmed();
    // The old dictionary's entries stay; the new ones follow them.
    const QByteArray opening = QByteArray::number(info) + " 0 obj";
    // The object is searched for at a line start, so "1 0 obj" cannot match inside "11 0 obj". A
    // miss gives -1 + 1 = 0, which is refused below.
    const qsizetype objectAt = pdf.indexOf("\n" + opening) + 1;
    // The copy ends at the first ">>" after the object, so the old dictionary must not hold a
    // nested dictionary.
    const qsizetype dictionaryEnd = pdf.indexOf(">>", objectAt);
    const qsizetype dictionaryStart = pdf.indexOf("<<", objectAt);
    if (size < 0 || info < 0 || root < 0 || objectAt <= 0 || dictionaryStart < 0 ||
        dictionaryEnd < dictionaryStart)
        return pdf;
    QByteArray dictionary = pdf.mid(dictionaryStart, dictionaryEnd - dictionaryStart);
    for (const auto& [name, text] : entries)
        dictionary += '/' + name + ' ' + textString(text) + '\n';
    dictionary += ">>";

    QByteArray update = pdf;
    if (!update.endsWith('\n'))
        update += '\n';
    const qsizetype newObjectAt = update.size();
    update += opening + '\n' + dictionary + "\nendobj\n";
    const qsizetype xrefAt = update.size();
    // The offset is zero-padded to ten digits and the entry ends in a space and a newline, which
    // makes it the twenty bytes an xref entry takes.
    update += "xref\n" + QByteArray::number(info) + " 1\n" +
              QByteArray::number(newObjectAt).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<< /Size " + QByteArray::number(size) + " /Info " +
              QByteArray::number(info) + " 0 R /Root " + QByteArray::number(root) + " 0 R /Prev " +
              previous + " >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return update;
}
