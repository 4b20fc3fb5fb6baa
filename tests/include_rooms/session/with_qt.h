// A header of a folder without Qt that uses Qt.
#pragma once
#include <QString>
