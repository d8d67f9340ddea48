# Doxygen input filter for the public headers: their plain // contract comments become documentation.
# The file's first comment line describes the file, and also the class it names ("CName: ...") when
# no comment stands above that class; a comment line documents what follows it; a comment after a
# declaration on its line documents that declaration. Line numbers are kept.
NR == 1 && /^\/\/ / {
    about = substr($0, 4)
    split(about, head, ":")
    named = head[1]
    file = FILENAME
    sub(/.*\//, "", file)
    print "/** @file " file " " about " */"
    next
}
{
    line = $0
    if (named != "" && line ~ ("^(class|struct) " named "([ :{]|$)") && previous !~ /^[ \t]*\/\//)
        line = "/** " about " */ " line
    if (line ~ /^[ \t]*\/\/([^\/]|$)/)
        sub(/\/\//, "///", line)
    else if (line ~ /^[ \t]*[^ \t\/#].*[;{,)][ \t]*\/\/[^\/<]/)
        sub(/[ \t]*\/\//, " ///<", line)
    previous = $0
    print line
}
