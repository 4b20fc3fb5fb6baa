// The lab's own texts, where the manual and the report both take them from: the goal of the
// work, the titles of its four tasks and the control questions. The texts are HTML fragments
// (subscripts and superscripts as <sub> and <sup>), in UTF-8.
#pragma once

#include <span>
#include <string_view>

namespace detector::analysis {

inline constexpr int kTaskCount = 4;

// «Изучить оптимальный приём …»: the goal, one paragraph.
std::string_view labGoal();
// The title of task 1 to kTaskCount after «Задание N. »: «Дисперсия шума в зависимости от K».
std::string_view taskTitle(int task);
// The control questions, in their order.
std::span<const std::string_view> controlQuestions();

} // namespace detector::analysis
