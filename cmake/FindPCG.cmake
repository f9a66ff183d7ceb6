# pcg-cpp, the header-only library of the PCG generators (Debian's
# libpcg-cpp-dev). Sets PCG_FOUND and PCG_INCLUDE_DIR.
find_path(PCG_INCLUDE_DIR pcg_random.hpp)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(PCG REQUIRED_VARS PCG_INCLUDE_DIR)
mark_as_advanced(PCG_INCLUDE_DIR)
