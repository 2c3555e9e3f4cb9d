// The GO command: render, view (with palette adjustment), save, back to the control screen.
#pragma once

int GoCommand();  // -1 when refused
