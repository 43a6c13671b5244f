/* A stand-in for the ALSA sequencer where the machine has none (no
 * /dev/snd/seq, as in containers), preloaded into Qtractor by
 * try_in_qtractor.sh. Qtractor opens the sequencer at start and gives up on
 * its whole audio/MIDI engine when it cannot; with this it gets a client with
 * no peers, a queue that never moves and ports nobody writes to. Its MIDI
 * tracks still feed their plug-ins from Qtractor's own queue, and the keyboard
 * and transport work. Only the calls Qtractor makes with a sequencer handle
 * are answered here; the struct helpers (the *_sizeof, *_get_*, *_set_*
 * calls) stay ALSA's own. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

typedef struct standin_seq
{
    int wake[2]; /* a pipe nobody writes to: the sequencer's poll descriptor */
    int ports;
} standin_seq;

static standin_seq the_seq = {{-1, -1}, 0};

/* ALSA's own size of one of its opaque records, to clear it. */
static size_t alsa_size(const char* sizeof_name)
{
    size_t (*size_of)(void) = (size_t(*)(void))dlsym(RTLD_NEXT, sizeof_name);
    return size_of != NULL ? size_of() : 0;
}

int snd_seq_open(void** handle, const char* name, int streams, int mode)
{
    (void)name;
    (void)streams;
    (void)mode;
    if (the_seq.wake[0] < 0 && pipe(the_seq.wake) != 0)
        return -errno;
    *handle = &the_seq;
    return 0;
}
int snd_seq_close(void* seq)
{
    (void)seq;
    return 0;
}
int snd_seq_client_id(void* seq)
{
    (void)seq;
    return 128;
}
int snd_seq_set_client_name(void* seq, const char* name)
{
    (void)seq;
    (void)name;
    return 0;
}
int snd_seq_poll_descriptors_count(void* seq, short events)
{
    (void)seq;
    (void)events;
    return 1;
}
int snd_seq_poll_descriptors(void* seq, struct pollfd* fds, unsigned int space, short events)
{
    (void)seq;
    if (space < 1)
        return 0;
    fds[0].fd = the_seq.wake[0];
    fds[0].events = events;
    fds[0].revents = 0;
    return 1;
}
int snd_seq_create_simple_port(void* seq, const char* name, unsigned int caps, unsigned int type)
{
    (void)seq;
    (void)name;
    (void)caps;
    (void)type;
    return the_seq.ports++;
}
int snd_seq_delete_simple_port(void* seq, int port)
{
    (void)seq;
    (void)port;
    return 0;
}
int snd_seq_alloc_queue(void* seq)
{
    (void)seq;
    return 0;
}
int snd_seq_free_queue(void* seq, int q)
{
    (void)seq;
    (void)q;
    return 0;
}
int snd_seq_control_queue(void* seq, int q, int type, int value, void* ev)
{
    (void)seq;
    (void)q;
    (void)type;
    (void)value;
    (void)ev;
    return 0;
}
int snd_seq_get_queue_status(void* seq, int q, void* status)
{
    (void)seq;
    (void)q;
    memset(status, 0, alsa_size("snd_seq_queue_status_sizeof"));
    return 0;
}
int snd_seq_get_queue_tempo(void* seq, int q, void* tempo)
{
    (void)seq;
    (void)q;
    memset(tempo, 0, alsa_size("snd_seq_queue_tempo_sizeof"));
    return 0;
}
int snd_seq_set_queue_tempo(void* seq, int q, void* tempo)
{
    (void)seq;
    (void)q;
    (void)tempo;
    return 0;
}
int snd_seq_set_queue_timer(void* seq, int q, void* timer)
{
    (void)seq;
    (void)q;
    (void)timer;
    return 0;
}
int snd_seq_event_output(void* seq, void* ev)
{
    (void)seq;
    (void)ev;
    return 0;
}
int snd_seq_event_output_direct(void* seq, void* ev)
{
    (void)seq;
    (void)ev;
    return 0;
}
int snd_seq_drain_output(void* seq)
{
    (void)seq;
    return 0;
}
int snd_seq_drop_output(void* seq)
{
    (void)seq;
    return 0;
}
int snd_seq_drop_input(void* seq)
{
    (void)seq;
    return 0;
}
int snd_seq_remove_events(void* seq, void* rmp)
{
    (void)seq;
    (void)rmp;
    return 0;
}
int snd_seq_event_input(void* seq, void** ev)
{
    (void)seq;
    *ev = NULL;
    return -EAGAIN;
}
int snd_seq_event_input_pending(void* seq, int fetch)
{
    (void)seq;
    (void)fetch;
    return 0;
}
int snd_seq_get_any_client_info(void* seq, int client, void* info)
{
    (void)seq;
    (void)client;
    (void)info;
    return -ENOENT;
}
int snd_seq_get_any_port_info(void* seq, int client, int port, void* info)
{
    (void)seq;
    (void)client;
    (void)port;
    (void)info;
    return -ENOENT;
}
/* Qtractor reads back each port it made, to set its time stamping, and gives
 * up its whole engine (JACK included) when that fails: its own ports answer
 * with a cleared record. */
int snd_seq_get_port_info(void* seq, int port, void* info)
{
    (void)seq;
    if (port < 0 || port >= the_seq.ports)
        return -ENOENT;
    memset(info, 0, alsa_size("snd_seq_port_info_sizeof"));
    return 0;
}
int snd_seq_set_port_info(void* seq, int port, void* info)
{
    (void)seq;
    (void)port;
    (void)info;
    return 0;
}
int snd_seq_query_next_client(void* seq, void* info)
{
    (void)seq;
    (void)info;
    return -ENOENT;
}
int snd_seq_query_next_port(void* seq, void* info)
{
    (void)seq;
    (void)info;
    return -ENOENT;
}
int snd_seq_query_port_subscribers(void* seq, void* subs)
{
    (void)seq;
    (void)subs;
    return -ENOENT;
}
int snd_seq_subscribe_port(void* seq, void* sub)
{
    (void)seq;
    (void)sub;
    return 0;
}
int snd_seq_unsubscribe_port(void* seq, void* sub)
{
    (void)seq;
    (void)sub;
    return 0;
}
