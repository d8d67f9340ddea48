# Doxygen input filter for the public headers: their plain // contract comments become documentation.
# The file's first comment line describes the file, and also the class it names ("CName: ...") when
# no comment stands above that class; a comment line documents what follows it; a comment after a
# declaration on its line documents that declaration, and so do the comment lines indented under
# that comment which continue it. Line numbers are kept.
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
    indent = match($0, /[^ \t]/) - 1
    if (line ~ /^[ \t]*\/\/([^\/]|$)/) {
        sub(/\/\//, trailing && indent > codeIndent ? "///<" : "///", line)
        trailing = trailing && indent > codeIndent
    } else if (line ~ /^[ \t]*[^ \t\/#].*[;{,)][ \t]*\/\/[^\/<]/) {
        sub(/[ \t]*\/\//, " ///<", line)
        trailing = 1
        codeIndent = indent
    } else {
        trailing = 0
    }
    previous = $0
    print line
}
