// The synthesiser library's C interface, as far as the MT-32 back end uses
// it. With the system library present its own header is used; otherwise
// these declarations are served by platform/mt32emu_standin.cpp.
#pragma once

#ifdef TARMISOL_HAVE_MT32EMU

// The library's plain C interface.
#ifndef MT32EMU_API_TYPE
#define MT32EMU_API_TYPE 1
#endif
#if __has_include(<mt32emu.h>)
#include <mt32emu.h>
#else
#include <mt32emu/mt32emu.h>
#endif

#else

#include <cstdarg>
#include <cstdint>

extern "C" {

typedef struct mt32emu_data *mt32emu_context;
typedef const struct mt32emu_data *mt32emu_const_context;

typedef enum {
    MT32EMU_RC_OK = 0,
    MT32EMU_RC_ADDED_CONTROL_ROM = 1,
    MT32EMU_RC_ADDED_PCM_ROM = 2,
    MT32EMU_RC_ROM_NOT_IDENTIFIED = -1,
    MT32EMU_RC_FILE_NOT_FOUND = -2,
    MT32EMU_RC_FILE_NOT_LOADED = -3,
    MT32EMU_RC_MISSING_ROMS = -4,
    MT32EMU_RC_NOT_OPENED = -5,
    MT32EMU_RC_QUEUE_FULL = -6
} mt32emu_return_code;

typedef int mt32emu_report_handler_version;
union mt32emu_report_handler_i;

// Fifteen report slots; a null slot is never called. Only the debug text
// (slot 1) and the display text (slot 4) are given a meaning here.
struct mt32emu_report_handler_i_v0 {
    mt32emu_report_handler_version (*getVersionID)(union mt32emu_report_handler_i i);
    void (*printDebug)(void *instance_data, const char *fmt, va_list list);
    void (*slot2)(void *instance_data);
    void (*slot3)(void *instance_data);
    void (*showLCDMessage)(void *instance_data, const char *message);
    void (*slot5)(void *instance_data);
    void (*slot6)(void *instance_data);
    void (*slot7)(void *instance_data);
    void (*slot8)(void *instance_data);
    void (*slot9)(void *instance_data);
    void (*slot10)(void *instance_data);
    void (*slot11)(void *instance_data);
    void (*slot12)(void *instance_data);
    void (*slot13)(void *instance_data);
    void (*slot14)(void *instance_data);
};

typedef union mt32emu_report_handler_i {
    const struct mt32emu_report_handler_i_v0 *v0;
} mt32emu_report_handler_i;

mt32emu_context mt32emu_create_context(mt32emu_report_handler_i report_handler, void *instance_data);
void mt32emu_free_context(mt32emu_context context);
mt32emu_return_code mt32emu_add_rom_file(mt32emu_context context, const char *filename);
mt32emu_return_code mt32emu_open_synth(mt32emu_const_context context);
void mt32emu_close_synth(mt32emu_const_context context);
uint32_t mt32emu_get_actual_stereo_output_samplerate(mt32emu_const_context context);
void mt32emu_render_bit16s(mt32emu_const_context context, int16_t *stream, uint32_t len);
mt32emu_return_code mt32emu_play_msg(mt32emu_const_context context, uint32_t msg);
mt32emu_return_code mt32emu_play_sysex(mt32emu_const_context context, const uint8_t *sysex, uint32_t len);

}

#endif
