// The document information of a PDF beyond what Qt's writer sets (its title and creator): the
// author, the subject and the keywords, added by an incremental update at the file's end, so
// that every byte Qt wrote stays as it is and readers take the newer information.
#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// The PDF with the entries (name without the slash, text) added to its information dictionary;
// the PDF as it is when it has no trailer naming one.
QByteArray withDocumentInfo(const QByteArray& pdf,
                            const std::vector<std::pair<QByteArray, QString>>& entries);
