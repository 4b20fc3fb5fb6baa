/*
 * Keeps the title page's fields in native QSettings under report/<key>, with detector-lab as both
 * organization and application. kFields pairs each ReportTitle member pointer with its key, so
 * loading and saving walk the same six fields in one loop each. Loading reads the user scope,
 * whose fallbacks reach the system scope. Saving compares each field with the system scope alone.
 */
#include "report_title.h"

#include <QSettings>

#include <array>

namespace {

// Where each field is kept, under the group [report].
struct Field {
    QString ReportTitle::*member;
    const char* key;
};
constexpr std::array<Field, 6> kFields{{{&ReportTitle::university, "university"},
                                        {&ReportTitle::department, "department"},
                                        {&ReportTitle::course, "course"},
                                        {&ReportTitle::labNumber, "lab_number"},
                                        {&ReportTitle::teacher, "teacher"},
                                        {&ReportTitle::city, "city"}}};

const QString kOrganization = QStringLiteral("detector-lab");
const QString kApplication = QStringLiteral("detector-lab");

QString keyOf(const Field& field) {
    return QStringLiteral("report/") + QLatin1String(field.key);
}

} // namespace

ReportTitle loadReportTitle() {
    // The user's settings, falling back to the system's for what the user has not set.
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization,
                             kApplication);
    ReportTitle title;
    for (const Field& field : kFields)
        title.*field.member = settings.value(keyOf(field)).toString();
    return title;
}

void saveReportTitle(const ReportTitle& title) {
    const QSettings preset(QSettings::NativeFormat, QSettings::SystemScope, kOrganization,
                           kApplication);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization, kApplication);
    settings.setFallbacksEnabled(false);
    for (const Field& field : kFields) {
        const QString& value = title.*field.member;
        // A value equal to the preset, including an empty one when nothing is preset, removes the
        // user's key instead of storing a copy. A later change to the preset then still reaches
        // this user.
        if (value == preset.value(keyOf(field)).toString())
            settings.remove(keyOf(field));
        else
            settings.setValue(keyOf(field), value);
    }
}
