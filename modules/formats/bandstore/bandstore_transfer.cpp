// The format's pieces on the wire after rows and cols: kl, an ACK, ku, an
// ACK, then all cols x (kl + ku + 1) elements, padding included. A put whose
// bandwidths are negative, whose layout exceeds 2^31 - 1 elements or needs
// more memory than the server admits is refused where the next ACK was due,
// so the client learns of it before it sends the elements.
#include <cstdlib>

#include "bandstore_internal.h"
#include "bandstore_transfer.h"
#include "velm_elements/wire_items.h"

namespace bandstore {

int proc_recv(int sock, velm_object *object)
{
    int32_t kl = 0, ku = 0;
    if (recv_size(sock, &kl) < 0) return -1;
    if (kl < 0) {
        velm::report_from("bandstore", "invalid lower bandwidth %d", kl);
        return -1;
    }
    if (send_ack(sock) < 0 || recv_size(sock, &ku) < 0) return -1;
    band_storage *record = velm_band_allocate(object->precision, kl, ku, cols_of(object));
    if (!record) return -1;
    if (send_ack(sock) < 0) {
        release_record(record);
        return -1;
    }
    int bits, per;
    velm_elements::wire_item_layout(object->precision, &bits, &per);
    // The record is not attached yet: count from it, not from the object.
    const size_t items = (size_t)cols_of(object) * (size_t)leading_dimension(record) * per;
    int status = 0;
    if (bits == 32)
        status = recv_32_array(sock, record->values, items, 0);
    else if (bits == 64)
        status = recv_64_array(sock, record->values, items, 0);
    else
        trap(format_unit, __LINE__);
    if (status < 0) {
        release_record(record);
        return -1;
    }
    object->u.matrix.storage = record;
    return 0;
}

int proc_send(int sock, velm_object *object)
{
    const band_storage *record = record_of(object);
    send_size(sock, &record->kl);
    recv_ack(sock);
    send_size(sock, &record->ku);
    recv_ack(sock);
    int bits, per;
    velm_elements::wire_item_layout(object->precision, &bits, &per);
    const size_t items = (size_t)element_count(object) * per;
    if (bits == 32)
        send_32_array(sock, record->values, items, 0);
    else if (bits == 64)
        send_64_array(sock, record->values, items, 0);
    else
        trap(format_unit, __LINE__);
    return 0;
}

} // namespace bandstore
