// Boost.JSON compiled in, for the strict reader's parser (core/json/events.hpp): Debian has no
// library of it.
#include <boost/json/src.hpp>
