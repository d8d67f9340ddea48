# Doxygen input filter for the public headers: their plain // contract comments become documentation.
# The file's first comment line describes the file; a comment line documents what follows it; a
# comment after a declaration on the same line documents that declaration.
1s|^// \(.*\)$|/** @file\n * \1 */|
s|^\([[:space:]]*\)//\([^/]\)|\1///\2|
s|^\([[:space:]]*\)//$|\1///|
s|^\([[:space:]]*[^[:space:]/#].*[;{,)]\)[[:space:]]*//\([^/<]\)|\1 ///<\2|
