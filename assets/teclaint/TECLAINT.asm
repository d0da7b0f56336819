; TECLAINT: keyboard interrupt handler (interrupt 9), real-mode 8086.
; Loaded at 7000:FE00, entered at its first byte. Keeps the table of held keys at
; 7000:FF00-FF7F: byte FF00+s is 1 while the key of scan code s is down, 0 once it is up.
; The bytes are hand-assembled in TECLAINT.hex (offsets from FE00 on the left there).
; NASM syntax, for reading; the build takes the hex file.

        bits 16
        org 0FE00h

entry:  push ax                 ; 50        everything used is saved
        push bx                 ; 53
        push ds                 ; 1E
        mov ax, 7000h           ; B8 00 70  the key table's segment
        mov ds, ax              ; 8E D8
        in al, 60h              ; E4 60     scan code from the keyboard controller
        cmp al, 0E0h            ; 3C E0     prefix of the extra keys: no key of its own
        je ack                  ; 74 11
        mov bl, al              ; 88 C3
        and bx, 7Fh             ; 83 E3 7F  bx = scan code without the release bit
        mov ah, 1               ; B4 01     pressed ...
        test al, 80h            ; A8 80
        jz store                ; 74 02
        mov ah, 0               ; B4 00     ... or released
store:  mov [bx+0FF00h], ah     ; 88 A7 00 FF  only FF00-FF7F is ever written
ack:    in al, 61h              ; E4 61     acknowledge the keyboard: pulse bit 7 of port 61h
        mov ah, al              ; 88 C4
        or al, 80h              ; 0C 80
        out 61h, al             ; E6 61
        mov al, ah              ; 88 E0
        out 61h, al             ; E6 61
        mov al, 20h             ; B0 20     end of interrupt to the PIC
        out 20h, al             ; E6 20
        pop ds                  ; 1F
        pop bx                  ; 5B
        pop ax                  ; 58
        iret                    ; CF        flags come back with the return
