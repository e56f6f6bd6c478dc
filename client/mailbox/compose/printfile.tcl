# The compose window prints a document to the default printer through this
# script: print_main gets the document's full path.
proc print_main {path} {
    return [printdoc $path]
}
