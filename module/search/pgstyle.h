#pragma once

#include <QtGlobal>

namespace module::search {

// How a search dialog presents its rows: a plain pick list, or a pick list with the search panel.
enum pgStyle : quint8 {
    pgSingle = 0,
    pgWordSearch = 1,
};

} // namespace module::search
