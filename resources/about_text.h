#pragma once

// The credit text of the about box.
extern const char AboutText[];
