// viro --help and --version: the period command line described, for the shell.
#pragma once

// True when argv is exactly one of --help, -h or --version; the text is then printed.
bool ShowUsageOrVersion(int argc, char** argv);
