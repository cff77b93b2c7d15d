/* The DOS build has no C library: the list of its unimplemented functions is empty. The
   compiler's own library headers that need no C library (type_traits, array, limits,
   utility) reach this file through the host's configuration headers. */
