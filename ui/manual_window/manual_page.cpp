// Writes the lab manual's page from its template: the variants table from the variants that the
// program uses, and the goal, the tasks' titles and the control questions from the lab's texts,
// each in place of the template's marker. With --doc it writes the copy that installs
// beside the package's documents, where the task links, which act on a running program, become
// plain text.
#include "analysis/lab_texts.h"
#include "analysis/variants.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace detector::analysis;

// A number as the manual prints it: shortest form, decimal comma, never broken at the comma.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    std::string result(text);
    for (char& c : result)
        if (c == '.')
            c = ',';
    return "<span class=\"n\">" + result + "</span>";
}

template <typename Values> std::string list(const Values& values) {
    std::string result;
    for (double value : values)
        result += (result.empty() ? "" : "; ") + number(value);
    return result;
}

std::string neymanPearsonThresholds(const Variant& v) {
    std::string result;
    for (double gain : v.detectionGains)
        result += (result.empty() ? "" : "; ") +
                  number(neymanPearsonThreshold(gain, v.detectionFalseAlarm));
    return result;
}

std::string variantsTable() {
    std::ostringstream html;
    html << "<table class=\"grid\">\n"
            "<tr><th rowspan=\"2\">№</th><th>Задание 1</th><th colspan=\"3\">Задание 2</th>"
            "<th colspan=\"3\">Задание 3</th><th colspan=\"3\">Задание 4</th></tr>\n"
            "<tr><th>K</th><th>K</th><th>H, мВ</th><th>P<sub>лт</sub></th>"
            "<th>K</th><th>P<sub>лт</sub></th><th>H, мВ</th>"
            "<th>K</th><th>H до, мВ</th><th>серий</th></tr>\n";
    for (const Variant& v : variants()) {
        const SweptRange sweep = falseAlarmThresholds(v);
        html << "<tr><td>" << v.number << "</td><td>" << list(v.varianceGains) << "</td><td>"
             << number(v.falseAlarmGain) << "</td><td>" << number(sweep.from) << "…"
             << number(sweep.to) << " через " << number(sweep.step) << "</td><td>"
             << number(v.falseAlarmTarget) << "</td><td>" << list(v.detectionGains) << "</td><td>"
             << number(v.detectionFalseAlarm) << "</td><td>" << neymanPearsonThresholds(v)
             << "</td><td>" << list(v.rocGains) << "</td><td>" << number(rocThresholds(v).to)
             << "</td><td>" << v.curveRuns << "</td></tr>\n";
    }
    html << "</table>\n";
    return html.str();
}

// The questions as the items of a list, a line each.
std::string questionsList() {
    std::string html;
    for (const std::string_view question : controlQuestions())
        html += (html.empty() ? "<li>" : "\n<li>") + std::string(question) + "</li>";
    return html;
}

// Puts the text in place of the template's marker <!-- NAME -->; false when there is none.
bool fill(std::string& page, const std::string& name, std::string_view text) {
    const std::string marker = "<!-- " + name + " -->";
    const std::size_t at = page.find(marker);
    if (at == std::string::npos)
        return false;
    page.replace(at, marker.size(), text);
    return true;
}

// Fills every marker of the template; false when one is missing.
bool fillTemplate(std::string& page) {
    bool filled = fill(page, "variants", variantsTable()) && fill(page, "goal", labGoal()) &&
                  fill(page, "questions", questionsList());
    for (int task = 1; task <= kTaskCount; ++task)
        filled = filled && fill(page, "task" + std::to_string(task), taskTitle(task));
    return filled;
}

// Each task link <a class="task-link" href="action:…">TEXT</a> becomes a note that the link
// acts in the program's window. A plain scan: GCC 12's <regex> trips its own warnings under the
// sanitizers.
std::string forReadingAway(const std::string& page) {
    static const std::string opening = "<a class=\"task-link\" href=\"action:";
    static const std::string closing = "</a>";
    std::string out;
    std::size_t at = 0;
    for (std::size_t link; (link = page.find(opening, at)) != std::string::npos;) {
        const std::size_t textStart = page.find("\">", link + opening.size());
        const std::size_t textEnd =
            textStart == std::string::npos ? textStart : page.find(closing, textStart + 2);
        if (textEnd == std::string::npos)
            break;
        out += page.substr(at, link - at);
        out += "<span class=\"task-link\">«" + page.substr(textStart + 2, textEnd - textStart - 2) +
               "» — ссылка в окне «Методические указания» программы (меню «Справка»)</span>";
        at = textEnd + closing.size();
    }
    return out + page.substr(at);
}

} // namespace

int main(int argc, char** argv) {
    const bool doc = argc == 4 && std::string_view(argv[3]) == "--doc";
    if (argc != 3 && !doc) {
        std::fprintf(stderr, "usage: manual-page TEMPLATE OUTPUT [--doc]\n");
        return EXIT_FAILURE;
    }
    std::ifstream in(argv[1]);
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in || !fillTemplate(page)) {
        std::fprintf(stderr, "manual-page: no template with every marker in %s\n", argv[1]);
        return EXIT_FAILURE;
    }
    if (doc)
        page = forReadingAway(page);
    std::ofstream out(argv[2], std::ios::binary);
    out << page;
    out.close();
    if (!out) {
        std::fprintf(stderr, "manual-page: cannot write %s\n", argv[2]);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
