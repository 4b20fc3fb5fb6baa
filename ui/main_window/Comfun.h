// Routines shared by the windows.
#pragma once

#include "model/setup.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace platform {
class PictureBox;
}

// The value with a fixed number of decimals (precision code 0 to 7; any other code gives
// exponent form) and a decimal comma.
QString DoubleToText(std::int32_t precision, double value);

// What the three displays show for a reading: the recorder the variance with two decimals, and
// "0" for the counting setups; the number of trials and the counter as whole numbers.
struct ReadingTexts {
    QString recorder;
    QString trials;
    QString counter;
};
ReadingTexts readingTexts(detector::Setup setup, const detector::Reading& reading);

// How many rows, as a question offers them: «1 строку», «3 строки», «12 строк».
QString rowsText(std::size_t count);

// Asks for a file name with the save dialog and writes the control's picture there as a BMP
// file, correcting any other extension to ".bmp". A name that is a symbolic link is followed
// to the file it finally names; only a regular file (or none) is replaced there. A failed write
// throws std::runtime_error naming the file and the reason in Russian, and leaves any existing
// file as it was.
void SaveImageAsBitmap(const platform::PictureBox& image);
