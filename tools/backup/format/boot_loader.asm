; Boot loader of the floppy disks the formatter writes: x86 real mode, loaded by the BIOS at
; 0000:7C00 with DL = boot drive.
;
; The formatter takes bytes 54 to 509 of this sector; bytes 0 to 53 (jump, OEM name, parameter
; block, work area) and the signature come from its own template, so they are placeholders
; here, laid out as on the disk so that the code can address the parameter block.
;
; The loader reads the first root-directory sector, wants IO.SYS and MSDOS.SYS as its first two
; entries, loads the first three sectors of IO.SYS to 0070:0000 and jumps there with CH = media
; descriptor, DL = boot drive and AX:BX = first data sector. Without the system files, or when
; the root directory cannot be read, it says so, waits for a key and restarts the bootstrap;
; when IO.SYS cannot be read, it reports a boot failure and stops.

bits 16
org 0x7C00

bytes_per_sector    equ 0x7C0B
sectors_per_cluster equ 0x7C0D
reserved_sectors    equ 0x7C0E
fat_count           equ 0x7C10
root_entries        equ 0x7C11
media_descriptor    equ 0x7C15
sectors_per_fat     equ 0x7C16
sectors_per_track   equ 0x7C18
head_count          equ 0x7C1A

; Variables in the work area (offsets 36 to 53), which is free once the code runs.
boot_drive          equ 0x7C24
first_data_sector   equ 0x7C26
sectors_left        equ 0x7C28

dir_buffer          equ 0x0500          ; one root-directory sector
load_segment        equ 0x0070
load_sectors        equ 3

        jmp short start
        nop
        times 54 - ($ - $$) db 0

start:
        cli
        xor ax, ax
        mov ds, ax
        mov es, ax
        mov ss, ax
        mov sp, 0x7C00
        sti
        cld
        mov [boot_drive], dl

        ; Root directory sector = reserved + FATs × sectors per FAT; data follow the root.
        mov al, [fat_count]
        xor ah, ah
        mul word [sectors_per_fat]
        add ax, [reserved_sectors]
        push ax
        mov bx, [root_entries]
        mov cl, 4                       ; 16 entries a sector
        shr bx, cl
        add ax, bx
        mov [first_data_sector], ax
        pop ax

        mov bx, dir_buffer
        call read_sector
        jc no_system

        mov si, system_names
        mov di, dir_buffer
        mov cx, 11
        repe cmpsb
        jne no_system
        mov di, dir_buffer + 32
        mov cx, 11
        repe cmpsb
        jne no_system

        ; First sector of IO.SYS = first data sector + (first cluster - 2) × sectors per cluster.
        mov ax, [dir_buffer + 26]
        sub ax, 2
        xor ch, ch
        mov cl, [sectors_per_cluster]
        mul cx
        add ax, [first_data_sector]
        mov bx, load_segment * 16
        mov byte [sectors_left], load_sectors
.load:
        push ax
        call read_sector
        pop ax
        jc boot_failure
        inc ax
        add bx, 512
        dec byte [sectors_left]
        jnz .load

        mov ch, [media_descriptor]
        mov dl, [boot_drive]
        mov bx, [first_data_sector]
        xor ax, ax
        jmp load_segment:0

no_system:
        mov si, message_no_system
        call print
        xor ah, ah
        int 0x16                        ; wait for a key
        int 0x19                        ; restart the bootstrap
        jmp no_system

boot_failure:
        mov si, message_boot_failure
        call print
.stop:
        sti
        hlt
        jmp .stop

; Writes the zero-terminated text at DS:SI.
print:
        lodsb
        or al, al
        jz .done
        mov ah, 0x0E
        mov bx, 0x0007
        int 0x10
        jmp print
.done:
        ret

; Reads logical sector AX into ES:BX; carry set when three attempts failed. Keeps AX and BX.
read_sector:
        push ax
        mov di, 3
.attempt:
        push ax
        xor dx, dx
        div word [sectors_per_track]
        inc dl
        mov cl, dl                      ; sector from 1
        xor dx, dx
        div word [head_count]
        mov ch, al                      ; cylinder
        mov dh, dl                      ; head
        mov dl, [boot_drive]
        mov ax, 0x0201
        int 0x13
        pop ax
        jnc .done
        push ax
        xor ax, ax                      ; reset the drive before trying again
        mov dl, [boot_drive]
        int 0x13
        pop ax
        dec di
        jnz .attempt
        stc
.done:
        pop ax
        ret

message_no_system:
        db 13, 10, "Non-System disk or disk error", 13, 10
        db "Replace and strike any key when ready", 13, 10, 0
message_boot_failure:
        db 13, 10, "Disk Boot failure", 13, 10, 0
system_names:
        db "IO      SYS", "MSDOS   SYS", 0

        times 510 - ($ - $$) db 0
        db 0x55, 0xAA
