// Boost.URL has no library of its own in Debian: it is compiled into the application here, once.
#include <boost/url/src.hpp>
