// PointerList: every change of length allocates an array of exactly the new
// length and copies the references across in order.

template <class T>
PointerList<T>::~PointerList() {
    delete[] items;
}

template <class T>
template <class Keep>
void PointerList<T>::Resize(int32_t n, Keep keep) {
    Pointer<T>* resized = n > 0 ? new Pointer<T>[n] : nullptr;
    for (int32_t i = 0, j = 0; i < count && j < n; ++i)
        if (keep(i)) resized[j++] = items[i];
    // Detach first: dropping the old references may destroy elements.
    Pointer<T>* old = items;
    items = resized;
    count = n;
    delete[] old;
}

template <class T>
bool PointerList<T>::SetAt(int32_t index, Pointer<T> element) {
    if (index < 0) return false;
    if (index >= count) Resize(index + 1);
    items[index] = element;
    return true;
}

template <class T>
int32_t PointerList<T>::Add(Pointer<T> element) {
    for (int32_t i = 0; i < count; ++i) {
        if (items[i].IsNull()) {
            items[i] = element;
            return i;
        }
    }
    SetAt(count, element);
    return count - 1;
}

template <class T>
Pointer<T> PointerList<T>::RemoveAt(int32_t index) {
    Pointer<T> removed = items[index];
    Resize(count - 1, [index](int32_t i) { return i != index; });
    return removed;
}

template <class T>
int32_t PointerList<T>::RemoveAll(Pointer<T> element) {
    int32_t removed = 0;
    for (int32_t i = 0; i < count; ++i) removed += items[i].Get() == element.Get() ? 1 : 0;
    if (removed > 0) Resize(count - removed, [this, &element](int32_t i) { return items[i].Get() != element.Get(); });
    return removed;
}

template <class T>
void PointerList<T>::Clear() {
    Pointer<T>* old = items;
    items = nullptr;
    count = 0;
    delete[] old;
}

template <class T>
void PointerList<T>::Push(Pointer<T> element) {
    Add(element);
}

template <class T>
Pointer<T> PointerList<T>::Pop() {
    if (count == 0) return Pointer<T>();
    Pointer<T> last = items[count - 1];
    Resize(count - 1);
    return last;
}

template <class T>
Pointer<T> PointerList<T>::Top() {
    if (count == 0) return Pointer<T>();
    return items[count - 1];
}
