#include "report_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>

namespace {

// Lengths in the document are in pixels of a 96 dpi screen; the layout scales them to the device.
constexpr double kSourceDpi = 96.0;
const int kMargin = static_cast<int>(2 / 2.54 * kSourceDpi); // 2 cm

struct PageGeometry {
    QSizeF size;           // of a page's body in the device's pixels
    QPointF numberAt;      // where the page number ends, on the first page
};

PageGeometry layOutFor(QTextDocument& document, QPagedPaintDevice& device) {
    document.documentLayout()->setPaintDevice(&device);
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setLeftMargin(kMargin);
    frame.setRightMargin(kMargin);
    frame.setTopMargin(kMargin);
    frame.setBottomMargin(kMargin);
    document.rootFrame()->setFrameFormat(frame);
    const QSizeF size(device.width(), device.height());
    document.setPageSize(size);
    const double scaleX = device.logicalDpiX() / kSourceDpi;
    const double scaleY = device.logicalDpiY() / kSourceDpi;
    const double ascent = QFontMetricsF(document.defaultFont(), &device).ascent();
    return {size, QPointF(size.width() - kMargin * scaleX,
                          size.height() - kMargin * scaleY + ascent +
                              5 * device.logicalDpiY() / 72.0)};
}

int pageOf(const QTextDocument& document, const QTextBlock& block) {
    const QRectF rect = document.documentLayout()->blockBoundingRect(block);
    return static_cast<int>(std::floor(rect.top() / document.pageSize().height()));
}

// The first block after this one that shows something: text, a figure or a table's cell.
QTextBlock nextShown(QTextBlock block) {
    for (block = block.next(); block.isValid(); block = block.next())
        if (!block.text().trimmed().isEmpty() || QTextCursor(block).currentTable())
            return block;
    return {};
}

// The last block before this one that shows something.
QTextBlock previousShown(QTextBlock block) {
    for (block = block.previous(); block.isValid(); block = block.previous())
        if (!block.text().trimmed().isEmpty() || QTextCursor(block).currentTable())
            return block;
    return {};
}

// A heading, or a picture, whose text (or caption) would begin on a later page.
bool keepsWithNext(const QTextBlock& block) {
    return block.blockFormat().headingLevel() > 0 ||
           block.text() == QString(QChar::ObjectReplacementCharacter);
}

// The block is the first of its page, by a break or by the layout.
bool startsPage(const QTextDocument& document, const QTextBlock& block) {
    return block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore ||
           !block.previous().isValid() ||
           pageOf(document, block.previous()) != pageOf(document, block);
}

// The first heading or figure left at a page's foot apart from what follows it, walking back to
// a section's heading just above a question's; none when every one is where it may stay.
QTextBlock firstToMove(const QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!keepsWithNext(block) || startsPage(document, block))
            continue;
        const QTextBlock next = nextShown(block);
        if (!next.isValid() || pageOf(document, next) == pageOf(document, block))
            continue;
        QTextBlock first = block;
        for (QTextBlock before = previousShown(first);
             before.isValid() && keepsWithNext(before) && !startsPage(document, first) &&
             pageOf(document, before) == pageOf(document, first);
             before = previousShown(first))
            first = before;
        if (!startsPage(document, first))
            return first;
    }
    return {};
}

// Each such block starts the next page instead. A break moves all that follows, so the pages are
// looked at again, laid out whole, after each.
void keepHeadingsWithTheirText(QTextDocument& document) {
    for (QTextBlock first = firstToMove(document); first.isValid();
         first = firstToMove(document)) {
        QTextBlockFormat format;
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(first).mergeBlockFormat(format);
        // Qt lays out again only the block it changed: the rest from here too, before the next
        // look.
        document.markContentsDirty(first.position(),
                                   document.characterCount() - first.position());
        document.pageCount();
    }
}

void paintPage(QPainter& painter, const QTextDocument& document, const PageGeometry& page,
               int index) {
    painter.save();
    const QRectF view(QPointF(0, index * page.size.height()), page.size);
    painter.translate(0, -view.top());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    painter.setClipping(false);
    painter.setFont(document.defaultFont());
    const QString number = QString::number(index + 1);
    painter.drawText(
        QPointF(std::round(page.numberAt.x() - painter.fontMetrics().horizontalAdvance(number)),
                std::round(page.numberAt.y() + view.top())),
        number);
    painter.restore();
}

} // namespace

void printPages(QTextDocument& document, QPagedPaintDevice& device) {
    // Qt's own printing leaves 2 mm at the paper's edge when the device asks for none.
    if (device.pageLayout().margins(QPageLayout::Millimeter).isNull())
        device.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    QPainter painter(&device);
    if (!painter.isActive())
        return;
    const PageGeometry page = layOutFor(document, device);
    keepHeadingsWithTheirText(document);
    for (int index = 0; index < document.pageCount(); ++index) {
        if (index > 0)
            device.newPage();
        paintPage(painter, document, page, index);
    }
}
