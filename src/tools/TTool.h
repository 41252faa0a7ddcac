#pragma once

#include <cstdint>

// The canvas tool the pointer works with on the magnified view.
enum TTool : std::uint8_t {
    t_none = 0,
    t_pen = 1,
    t_bucket = 2,
    t_text = 3,
    t_select = 4,
    t_gradient = 5,
    t_line = 6,
};
