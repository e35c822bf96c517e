// Boost.JSON, the floor of the long answers' reading, has no Debian library: compiled in here once.
#include <boost/json/src.hpp>
