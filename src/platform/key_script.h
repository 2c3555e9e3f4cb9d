// The headless harness's key script (VIRO_KEYS): keys, mouse actions, waits, poll counts and
// dumps, parsed once at start-up and applied one at a time.
#pragma once

void KeyScriptLoad(const char* text);  // the script, or @FILE naming a file that holds it
void KeyScriptClear();                 // no script, as before the first load
bool KeyScriptActive();                // a script was given
// At each idle call: applies the next token when its time has come. false once the script
// is used up and the program idles on without a key to read (the harness then ends it).
bool KeyScriptIdle();
void KeyScriptTimedWait();     // a timed wait of the clock: a pending dumpdelay is written
void KeyScriptKeyboardPoll();  // a keyboard poll: an @N token whose count is reached applies
