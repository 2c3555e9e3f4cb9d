// The work file: a decompressed or decoded copy of the open picture, read like an
// uncompressed Targa's pixels. One at a time; removed when the picture is closed and at every
// end of the program. It is a temporary of the run's own, so no file of the user's is touched.
#pragma once

int CreateWorkFile();     // a DOS handle open for reading and writing on an empty work file, or -1
void RemoveWorkFile();    // deletes the work file (the handle is the caller's to close first)
const char* WorkFileName();  // the work file's name while there is one, else ""
