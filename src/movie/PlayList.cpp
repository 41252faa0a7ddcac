#include "movie/PlayList.h"

namespace PlayList {

QList<int> build(const QList<bool> &enabled, bool reverse)
{
    QList<int> order;
    const int rows = int(enabled.size());
    for (int i = 0; i < rows; ++i) {
        if (enabled[i])
            order << i;
    }
    // The way back starts at the second-last row whatever is enabled, and stops before the first.
    if (reverse && rows > 2) {
        for (int i = rows - 2; i >= 1; --i) {
            if (enabled[i])
                order << i;
        }
    }
    return order;
}

} // namespace PlayList
