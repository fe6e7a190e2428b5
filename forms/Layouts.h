// The stored layouts of the main form, in the order they are read: TfrmBase, TfrmBaseToolbar,
// TfrmMain. Each entry is {file name, text}.
#pragma once

#include <string>
#include <utility>
#include <vector>

std::vector<std::pair<std::string, std::string>> MainFormLayouts();
