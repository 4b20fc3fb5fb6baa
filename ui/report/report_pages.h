// The report's pages: the document laid out on the device's pages with 2 cm margins and numbered
// at the foot, as Qt prints a document, except that no heading is left at the foot of a page
// apart from what it heads, and no figure apart from its caption.
#pragma once

class QPagedPaintDevice;
class QTextDocument;

// Lays the document out for the device and paints every page onto it.
void printPages(QTextDocument& document, QPagedPaintDevice& device);
