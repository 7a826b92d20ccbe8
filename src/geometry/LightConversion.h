#pragma once

struct CDbLight;
struct CLight;

// Fills light from a scene file's light record. The caller's defaults stay in the
// attenuation values the record does not give sound ones for, and in the word.
void ConvertDbLight(const CDbLight& source, CLight& light);
