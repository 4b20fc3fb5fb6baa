// One window that reaches into another.
#pragma once
#include "journal_window/table.h"
#include "loose.h"
